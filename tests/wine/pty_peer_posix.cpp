// zentrik-pty-peer LINK COMMAND...
//
// Puts a pseudo-terminal behind the path LINK (a symbolic link re-pointed to
// the new pty's slave side), runs COMMAND with ZENTRIK_TEST_PEER set to a
// loopback TCP port, and plays the far end of the serial line for it. The
// command (a Windows test under Wine, whose COM port is registered to LINK)
// steers the pty side through that port, one text line per request:
//   SEND <delayMs> <hex>     -> OK        bytes to the COM port, after a delay
//   RECV <count> <timeoutMs> -> DATA <hex> what the COM port sent
//   DISCARD                  -> OK        drop what the COM port sent so far
//   SPEED                    -> SPEED <n> the line speed set on the terminal
//   HANGUP                   -> OK        end the pty: the COM port sees a hang-up
// Exits with the command's status; kills it after a generous time limit.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "support/hex_digits.h"
#include "support/pty_pair.h"

namespace {

constexpr int kLimitSeconds = 240;

using zentrik::testing::FromHexDigits;
using zentrik::testing::PtyPair;
using zentrik::testing::ToHexDigits;

// What the COM port has sent, read from the master side as it comes.
class Inbox {
  public:
    void Add(const char* bytes, size_t count) {
        std::lock_guard<std::mutex> hold(lock_);
        bytes_.append(bytes, count);
        arrived_.notify_all();
    }
    std::string Take(size_t count, int timeoutMs) {
        std::unique_lock<std::mutex> hold(lock_);
        arrived_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                          [&] { return bytes_.size() >= count; });
        std::string taken = bytes_.substr(0, count);
        bytes_.erase(0, taken.size());
        return taken;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(lock_);
        bytes_.clear();
    }

  private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::string bytes_;
};

// Ends ReadMaster: a poll() in progress holds the master side open, so it
// must return before a hang-up can close that side.
int stopReading[2] = {-1, -1};
std::thread masterReader;

void ReadMaster(PtyPair* pty, Inbox* inbox) {
    for (;;) {
        pollfd ready[2] = {{pty->MasterFd(), POLLIN, 0}, {stopReading[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (ready[1].revents != 0) {
            return;
        }
        char block[4096];
        ssize_t got = ::read(pty->MasterFd(), block, sizeof block);
        if (got > 0) {
            inbox->Add(block, static_cast<size_t>(got));
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            return;
        }
    }
}

pid_t holder = -1;

void EndTerminalHolder() {
    if (holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        holder = -1;
    }
}

std::string Answer(const std::string& line, PtyPair& pty, std::mutex& sendLock, Inbox& inbox) {
    std::istringstream words(line);
    std::string verb;
    long first = 0;
    std::string rest;
    words >> verb >> first >> rest;
    if (verb == "SEND") {
        std::string bytes = FromHexDigits(rest);
        int delayMs = static_cast<int>(first);
        std::thread([&pty, &sendLock, bytes, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            std::lock_guard<std::mutex> hold(sendLock);
            pty.Send(bytes);
        }).detach();
        return "OK";
    }
    if (verb == "RECV") {
        return "DATA " +
               ToHexDigits(inbox.Take(static_cast<size_t>(first), std::atoi(rest.c_str())));
    }
    if (verb == "DISCARD") {
        inbox.Clear();
        return "OK";
    }
    if (verb == "SPEED") {
        return "SPEED " + std::to_string(pty.LineSpeed());
    }
    if (verb == "HANGUP") {
        std::lock_guard<std::mutex> hold(sendLock);
        if (masterReader.joinable()) {
            (void)!::write(stopReading[1], "x", 1);
            masterReader.join();
        }
        EndTerminalHolder();  // it holds a copy of the master side too
        pty.HangUp();
        return "OK";
    }
    return "ERROR";
}

void Serve(int listener, PtyPair* pty, Inbox* inbox) {
    std::mutex sendLock;
    for (;;) {
        int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        std::string line;
        char byte = 0;
        while (::recv(client, &byte, 1, 0) == 1) {
            if (byte != '\n') {
                line += byte;
                continue;
            }
            std::string answer = Answer(line, *pty, sendLock, *inbox) + "\n";
            line.clear();
            if (::send(client, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) {
                break;
            }
        }
        ::close(client);
    }
}

// Makes the pty the controlling terminal of a session of its own, held by a
// sleeping process. Otherwise the first session leader that opens it without
// O_NOCTTY takes it (Wine's server does), and gets SIGHUP when the pty ends.
pid_t HoldTerminal(const PtyPair& pty) {
    pid_t holder = ::fork();
    if (holder == 0) {
        ::setsid();
        ::ioctl(pty.SlaveFd(), TIOCSCTTY, 0);
        for (;;) {
            ::pause();
        }
    }
    return holder;
}

pid_t child = -1;

void KillChild(int) {
    if (child > 0) {
        ::kill(-child, SIGKILL);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LINK COMMAND...\n", argv[0]);
        return 2;
    }
    PtyPair pty;
    std::string temporary = std::string(argv[1]) + ".new";
    ::unlink(temporary.c_str());
    if (!pty.ok() || ::symlink(pty.SlavePath().c_str(), temporary.c_str()) != 0 ||
        ::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "zentrik-pty-peer: cannot set up the pty behind %s\n", argv[1]);
        return 1;
    }

    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "zentrik-pty-peer: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::string port = std::to_string(ntohs(address.sin_port));
    ::setenv("ZENTRIK_TEST_PEER", port.c_str(), 1);

    holder = HoldTerminal(pty);
    Inbox inbox;
    if (::pipe2(stopReading, O_CLOEXEC) != 0) {
        return 1;
    }
    // Joined by a hang-up; otherwise it ends with the process (_exit below).
    masterReader = std::thread(ReadMaster, &pty, &inbox);
    std::thread(Serve, listener, &pty, &inbox).detach();

    child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::execvp(argv[2], argv + 2);
        std::perror("zentrik-pty-peer: exec");
        ::_exit(127);
    }
    if (child < 0) {
        return 1;
    }
    ::setpgid(child, child);
    ::signal(SIGALRM, KillChild);
    ::alarm(kLimitSeconds);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EndTerminalHolder();
    std::fflush(stdout);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}
