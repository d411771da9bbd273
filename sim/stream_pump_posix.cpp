/*
 * Gives a serving thread two POSIX helpers: a non-blocking pipe whose read end a poll() loop can
 * watch, so another thread can wake it with Wake, and a pump that copies the adapter's output into
 * a fixed buffer and writes it to a non-blocking descriptor. Whatever the descriptor refuses stays
 * in the buffer for the next Flush. PollTimeout limits a poll() wait by the adapter's next timed
 * event.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/stream_pump.h"

namespace zentrik::sim {

WakePipe::WakePipe() {
    int fds[2];
    // O_NONBLOCK keeps Wake from blocking on a full pipe and Drain from blocking on an empty one;
    // if pipe2 fails both descriptors stay -1 and ok() is false.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        readFd_ = fds[0];
        writeFd_ = fds[1];
    }
}

WakePipe::~WakePipe() {
    if (readFd_ >= 0) {
        ::close(readFd_);
        ::close(writeFd_);
    }
}

void WakePipe::Wake() {
    const char byte = 1;
    ssize_t ignored = ::write(writeFd_, &byte, 1);  // a full pipe is awake already
    (void)ignored;
}

void WakePipe::Drain() {
    char bytes[16];
    while (::read(readFd_, bytes, sizeof bytes) > 0) {
    }
}

bool OutputPump::Flush(SimulatedAdapter& adapter, int fd, uint32_t now) {
    for (;;) {
        // More is taken from the adapter only once the buffer is fully written, so bytes keep
        // their order; a partial write only moves head_ past the written part.
        if (head_ == tail_) {
            head_ = 0;
            tail_ = adapter.TakeOutput(buffer_, sizeof buffer_, now);
            if (tail_ == 0) {
                return true;
            }
        }
        size_t size = static_cast<size_t>(tail_ - head_);
        ssize_t sent = socket_ ? ::send(fd, buffer_ + head_, size, MSG_NOSIGNAL)
                               : ::write(fd, buffer_ + head_, size);
        if (sent > 0) {
            head_ += static_cast<int>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;  // the rest goes when fd takes more
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            // A write of zero bytes or any other error counts as a failed descriptor.
            return false;
        }
    }
}

int PollTimeout(SimulatedAdapter& adapter, uint32_t now, int capMs) {
    int next = adapter.MsUntilNextEvent(now);
    // Example: next 30 with capMs 10 gives 10; next -1 with capMs 10 gives 10; capMs -1 returns
    // next unchanged.
    if (capMs >= 0 && (next < 0 || next > capMs)) {
        return capMs;
    }
    return next;
}

}  // namespace zentrik::sim
