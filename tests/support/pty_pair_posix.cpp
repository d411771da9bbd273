/*
 * Opens a raw pseudo-terminal pair at 115200 with both ends close-on-exec and a non-blocking
 * master, and moves bytes through the master with poll-bounded waits. Send and Receive loop over
 * partial transfers and EAGAIN or EINTR, polling the master between tries. Discard drains only
 * what has already arrived. HangUp closes the master, and the destructor does so before closing
 * the pair's own slave descriptor. The line speed is read on that slave.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "support/pty_pair.h"

namespace zentrik {
namespace testing {

// In its own file: the kernel's termios2 cannot share one with <termios.h>.
int TerminalLineSpeed(int fd);

namespace {

// A steady clock is used, so changes to the wall clock do not stretch or cut a timeout.
int ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - since)
                                .count());
}

}  // namespace

// If openpty fails, every field stays at its default and ok() reports false.
PtyPair::PtyPair() {
    termios raw{};
    cfmakeraw(&raw);
    // The speed is set in the termios handed to openpty, so the slave starts raw at 115200.
    cfsetspeed(&raw, B115200);
    char name[128];
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        return;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Because the master is non-blocking, Send, Receive and Discard never hang in read or write.
    // They wait only in poll.
    master_ = master;
    slave_ = slave;
    slavePath_ = name;
}

PtyPair::~PtyPair() {
    HangUp();
    if (slave_ >= 0) {
        ::close(slave_);
    }
}

// A partial write advances the offset. EAGAIN, EINTR or a zero write waits up to 100 ms for room
// and tries again, with no overall deadline. Any other error, or a master closed during the loop,
// gives false, while an empty text gives true.
bool PtyPair::Send(const std::string& bytes) {
    size_t done = 0;
    while (master_ >= 0 && done < bytes.size()) {
        ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd ready{master_, POLLOUT, 0};
        ::poll(&ready, 1, 100);
    }
    return done == bytes.size();
}

// Each read asks only for what is still missing, at most 4096 bytes. When nothing is ready, the
// master is polled for the time left. For example, with count 10 and 4 bytes arriving, the 4 bytes
// come back once timeoutMs has run out.
std::string PtyPair::Receive(size_t count, int timeoutMs) {
    std::string got;
    auto start = std::chrono::steady_clock::now();
    while (master_ >= 0 && got.size() < count) {
        char block[4096];
        size_t want = count - got.size() < sizeof block ? count - got.size() : sizeof block;
        ssize_t n = ::read(master_, block, want);
        if (n > 0) {
            got.append(block, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
        int left = timeoutMs - ElapsedMs(start);
        if (left <= 0) {
            break;
        }
        pollfd ready{master_, POLLIN, 0};
        ::poll(&ready, 1, left);
    }
    return got;
}

// The loop stops at the first read that returns nothing or fails with EAGAIN, so only bytes
// already there are dropped.
void PtyPair::Discard() {
    char block[4096];
    while (master_ >= 0 && ::read(master_, block, sizeof block) > 0) {
    }
}

// The pair's own slave descriptor is polled without reading, so any input stays for the code under
// test.
bool PtyPair::SlaveHasInput(int timeoutMs) {
    pollfd ready{slave_, POLLIN, 0};
    return ::poll(&ready, 1, timeoutMs) > 0 && (ready.revents & POLLIN) != 0;
}

int PtyPair::LineSpeed() {
    return TerminalLineSpeed(slave_);
}

// HangUp can be called more than once. Afterwards the loops in Send, Receive and Discard do
// nothing.
void PtyPair::HangUp() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace testing
}  // namespace zentrik
