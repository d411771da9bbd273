#include <unistd.h>

#include "cli/terminal.h"

namespace zentrik::cli {

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

void UseBinaryOutput(std::FILE*) {}

}  // namespace zentrik::cli
