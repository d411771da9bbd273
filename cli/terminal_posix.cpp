#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "cli/terminal.h"

namespace zentrik::cli {

const char kLineEnd[] = "\n";

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

void UseBinaryOutput(std::FILE*) {}

void StreamSink::Write(const char* bytes, size_t count) {
    std::fflush(stream_);
    const int fd = fileno(stream_);
    while (count > 0) {
        ssize_t put = ::write(fd, bytes, count);
        if (put > 0) {
            bytes += put;
            count -= static_cast<size_t>(put);
        } else if (put < 0 && errno == EAGAIN) {
            // Output that someone made non-blocking: wait for room.
            pollfd room{fd, POLLOUT, 0};
            ::poll(&room, 1, -1);
        } else if (put < 0 && errno != EINTR) {
            return;  // a closed pipe or a full disk: the output is lost, the job goes on
        }
    }
}

}  // namespace zentrik::cli
