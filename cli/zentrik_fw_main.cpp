#include "cli/tool.h"

int main(int argc, char** argv) {
    return zentrik::cli::RunTool(zentrik::cli::Tool::kZentrik, argc, argv);
}
