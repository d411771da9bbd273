/*
 * Runs the shared tool with the zentrik-fw profile, returning its exit code.
 */
#include "cli/tool.h"

int main(int argc, char** argv) {
    return zentrik::cli::RunTool(zentrik::cli::ZentrikTool(), argc, argv);
}
