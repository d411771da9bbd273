// The older product line's tool: update only, with the older line's engine.
#include "cli/tool.h"

int main(int argc, char** argv) {
    return zentrik::cli::RunTool(zentrik::cli::KeloTool(), argc, argv);
}
