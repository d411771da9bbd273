/*
 * Implements StopSignals on POSIX with a self-pipe. The constructor blocks SIGINT, SIGTERM and
 * SIGHUP in the calling thread, so threads created later inherit the block. It then installs
 * OnSignal, which writes the signal number as one byte into a nonblocking pipe, and starts the
 * Watch thread, the only thread that unblocks these signals. Watch acts on each byte: the first
 * request stops every target and notifies, the second notifies and exits. The destructor sends
 * kQuit to end Watch, then restores the old actions and mask.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cli/exit_codes.h"
#include "cli/stop_signals.h"
#include "comm/runtime.h"

namespace zentrik::cli {
namespace {

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A byte that none of the three stop signals writes, so Watch can tell the destructor's request
// apart from a signal.
const char kQuit = 'q';

// Write end of the self-pipe; the handler only writes one byte to it.
volatile sig_atomic_t pipeWriteEnd = -1;

void OnSignal(int signalNumber) {
    // The write may change errno, which the interrupted code could still be reading, so it is
    // saved and restored.
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    // The value is -1 while no StopSignals object lives, and the handler then writes nothing.
    if (pipeWriteEnd >= 0) {
        // write is allowed in a signal handler. Because the pipe is nonblocking, a full pipe drops
        // the byte instead of stalling the handler.
        ssize_t ignored = write(pipeWriteEnd, &byte, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kStopSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

}  // namespace

struct StopSignals::Impl {
    StopTargets* targets = nullptr;
    Notify notify = nullptr;
    void* context = nullptr;
    int pipe[2] = {-1, -1};
    sigset_t oldMask;
    struct sigaction oldActions[3];
    struct sigaction oldPipeAction;
    std::unique_ptr<Thread> thread;

    // Only this thread takes the signals, so no other thread ever sees EINTR
    // from them in the middle of a transfer.
    static void Watch(void* argument) {
        Impl* self = static_cast<Impl*>(argument);
        sigset_t set = StopSignalSet();
        // Only this thread unblocks the signals; every other thread inherited the blocked mask.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        int requests = 0;
        for (;;) {
            pollfd wait = {self->pipe[0], POLLIN, 0};
            if (poll(&wait, 1, -1) < 0) {
                continue;  // EINTR: the handler has written its byte
            }
            char byte = 0;
            // One byte per request, so two signals give two passes through the loop.
            if (read(self->pipe[0], &byte, 1) != 1) {
                continue;
            }
            if (byte == kQuit) {
                break;
            }
            ++requests;
            // std::_Exit ends the process at once, without running destructors or atexit handlers.
            if (requests == 1) {
                self->targets->StopAll();
                self->notify(self->context, false);
            } else {
                self->notify(self->context, true);
                std::_Exit(kExitJobFailed);
            }
        }
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }
};

StopSignals::StopSignals(StopTargets& targets, Notify notify, void* context) : impl_(new Impl) {
    impl_->targets = &targets;
    impl_->notify = notify;
    impl_->context = context;
    // When the pipe cannot be made, no handler or thread is installed, and the destructor's check
    // of pipe[1] turns it into a no-op.
    if (::pipe(impl_->pipe) != 0) {
        impl_->pipe[0] = impl_->pipe[1] = -1;
        return;
    }
    for (int fd : impl_->pipe) {
        // Keeps the pipe out of any program this process starts.
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    fcntl(impl_->pipe[1], F_SETFL, O_NONBLOCK);
    // The write end is published before the handlers are installed, so a handler never runs
    // without it.
    pipeWriteEnd = impl_->pipe[1];

    // A reader that goes away must not kill the process in the middle of a
    // download; writes to it just fail.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &impl_->oldPipeAction);

    sigset_t set = StopSignalSet();
    // The signals are blocked before the handlers exist and before the thread starts, and the old
    // mask is saved for the destructor.
    pthread_sigmask(SIG_BLOCK, &set, &impl_->oldMask);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Slow calls interrupted by these signals resume where the system allows, instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        sigaction(kStopSignals[i], &action, &impl_->oldActions[i]);
    }
    // The thread starts last, so every field Watch reads is already set.
    impl_->thread.reset(new Thread(&Impl::Watch, impl_.get()));
}

StopSignals::~StopSignals() {
    if (impl_->pipe[1] < 0) {
        return;
    }
    // The quit byte makes Watch leave its loop before its thread object is released.
    ssize_t ignored = write(impl_->pipe[1], &kQuit, 1);
    (void)ignored;
    impl_->thread.reset();
    for (int i = 0; i < 3; ++i) {
        sigaction(kStopSignals[i], &impl_->oldActions[i], nullptr);
    }
    sigaction(SIGPIPE, &impl_->oldPipeAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &impl_->oldMask, nullptr);
    // Cleared before the descriptors are closed, so a late signal cannot write to a closed or
    // reused descriptor.
    pipeWriteEnd = -1;
    close(impl_->pipe[0]);
    close(impl_->pipe[1]);
}

}  // namespace zentrik::cli
