#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "cli/terminal.h"

namespace zentrik::cli {

const char kLineEnd[] = "\r\n";

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

void UseBinaryOutput(std::FILE* stream) {
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
}

// Straight to the file's handle: the C runtime writes an unbuffered stream
// (a console, the null device) a byte at a time, and turns '\n' into "\r\n"
// in text mode; the events carry their own line ends.
void StreamSink::Write(const char* bytes, size_t count) {
    std::fflush(stream_);
    HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream_)));
    if (file == INVALID_HANDLE_VALUE) {
        return;  // no such stream (a program without a console)
    }
    while (count > 0) {
        DWORD put = 0;
        if (!::WriteFile(file, bytes, static_cast<DWORD>(count), &put, nullptr) || put == 0) {
            return;  // a closed pipe: the output is lost, the job goes on
        }
        bytes += put;
        count -= put;
    }
}

}  // namespace zentrik::cli
