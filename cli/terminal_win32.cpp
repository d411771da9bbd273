#include <fcntl.h>
#include <io.h>

#include "cli/terminal.h"

namespace zentrik::cli {

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

void UseBinaryOutput(std::FILE* stream) {
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
}

}  // namespace zentrik::cli
