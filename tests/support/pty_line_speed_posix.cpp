// Reads a terminal's exact line speed, including rates outside the B table.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zentrik {
namespace testing {

int TerminalLineSpeed(int fd) {
    termios2 line;
    if (::ioctl(fd, TCGETS2, &line) != 0) {
        return -1;
    }
    return static_cast<int>(line.c_ospeed);
}

}  // namespace testing
}  // namespace zentrik
