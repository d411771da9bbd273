/*
 * Runs a built program as a child process on POSIX. Its stdin is /dev/null, and its stdout and
 * stderr go to pipes that Pump drains into buffers. ReadLine and WaitForErr consume those buffers
 * while the child runs, and Wait drains them to the end, reaps the child and fills the result.
 * ProgramPath finds the program next to the test executable through /proc/self/exe, and RunChild
 * is construction followed by Wait.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "child_process.h"
#include "comm/runtime.h"
#include "running_child.h"

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace zentrik::testing {

std::string ProgramPath(const char* name) {
    char self[PATH_MAX];
    // readlink does not end the text with a NUL, so only the returned length is used.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        // Falls back to the bare name when the executable's path cannot be read.
        return name;
    }
    std::string path(self, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + name;
}

RunningChild::RunningChild(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd) {
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps the pipe ends from passing into the child, except for the write ends that
    // dup2 places on fds 1 and 2, since dup2 clears the flag on its target.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    if (!cwd.empty()) {
        // A glibc extension that changes the child's directory before it runs.
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // The child starts with the default signal dispositions and mask.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    // An empty mask, plus default handling for SIGINT, SIGTERM and SIGPIPE, keeps blocked or
    // ignored signals in the test process from carrying over to the child.
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends, or reads would never see end of file after the child
    // exits.
    close(outPipe[1]);
    close(errPipe[1]);
    fds_[0] = outPipe[0];
    fds_[1] = errPipe[0];
    if (pid_ <= 0) {
        result_.err = "cannot start " + program;
    }
}

RunningChild::~RunningChild() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : fds_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

// Pump returns false only when both pipes are already closed; a timeout or a poll error returns
// true with nothing read. Each call reads at most 4096 bytes per pipe. End of file, or any error
// other than EINTR, closes that pipe.
bool RunningChild::Pump(int timeoutMs) {
    pollfd polled[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
    if (fds_[0] < 0 && fds_[1] < 0) {
        return false;
    }
    // poll ignores entries whose fd is negative, so a closed pipe is skipped.
    if (poll(polled, 2, timeoutMs) <= 0) {
        return true;
    }
    std::string* sinks[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
        if (fds_[i] < 0 || polled[i].revents == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(fds_[i], buffer, sizeof buffer);
        if (got > 0) {
            sinks[i]->append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            close(fds_[i]);
            fds_[i] = -1;
        }
    }
    return true;
}

bool RunningChild::ReadLine(std::string& line, int timeoutMs) {
    // The line is taken without its newline, and any text after it stays buffered for the next
    // call. The call returns false when the time runs out or stdout has closed.
    const uint32_t start = TickCountMs();
    for (;;) {
        const size_t end = out_.find('\n');
        if (end != std::string::npos) {
            line = out_.substr(0, end);
            out_.erase(0, end + 1);
            return true;
        }
        const int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        if (left <= 0 || fds_[0] < 0 || !Pump(left)) {
            return false;
        }
    }
}

bool RunningChild::WaitForErr(const std::string& text, int timeoutMs) {
    const uint32_t start = TickCountMs();
    while (err_.find(text) == std::string::npos) {
        const int32_t left = TimeLeftMs(start, timeoutMs, TickCountMs());
        if (left <= 0 || fds_[1] < 0 || !Pump(left)) {
            return false;
        }
    }
    return true;
}

void RunningChild::Signal(int signalNumber) {
    if (pid_ > 0 && !ended_) {
        kill(pid_, signalNumber);
    }
}

// Wait pumps until both pipes close. Once its time runs out, it sends SIGKILL once and keeps
// pumping in 1000 ms slices until end of file. A killed child keeps the result's default exit
// code, and a child ended by a signal gets 128 plus the signal number.
ChildResult RunningChild::Wait(int boundMs) {
    if (pid_ <= 0 || ended_) {
        return result_;
    }
    const uint32_t start = TickCountMs();
    bool killed = false;
    for (;;) {
        const int32_t left = TimeLeftMs(start, boundMs, TickCountMs());
        if (left <= 0 && !killed) {
            kill(pid_, SIGKILL);
            killed = true;
        }
        if (!Pump(left > 0 ? left : 1000)) {
            break;
        }
    }
    int status = 0;
    // Retries the reap when a signal interrupts waitpid.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    result_.out = out_;
    result_.err = err_;
    if (!killed && WIFEXITED(status)) {
        result_.exitCode = WEXITSTATUS(status);
    } else if (!killed && WIFSIGNALED(status)) {
        result_.exitCode = 128 + WTERMSIG(status);
    }
    return result_;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     int boundMs) {
    RunningChild child(program, args);
    return child.Wait(boundMs);
}

}  // namespace zentrik::testing
