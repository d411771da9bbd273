#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "comm/raw_line_posix.h"
#include "comm/runtime.h"
#include "sim/line_pacer.h"
#include "sim/pty_server.h"
#include "sim/serving_thread.h"
#include "sim/stream_pump.h"

namespace zentrik::sim {
namespace {

// While the adapter waits for a new line speed, the terminal settings are
// looked at this often: a pty gives no event when its speed changes.
constexpr int kRateWatchMs = 2;
constexpr int kDefaultRate = 115200;

// Raw 8N1 at rate, set on the slave's terminal.
bool MakeRaw(int fd, int rate) {
    termios2 line;
    if (::ioctl(fd, TCGETS2, &line) != 0) {
        return false;
    }
    MakeRawLine(line, rate);
    return ::ioctl(fd, TCSETS2, &line) == 0;
}

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The sooner of a wait in ms (-1: none) and a moment in ns (-1: none), for ppoll.
timespec* WaitUntil(int waitMs, int64_t dueNs, timespec& wait) {
    int64_t ns = waitMs >= 0 ? static_cast<int64_t>(waitMs) * 1000000 : -1;
    if (dueNs >= 0) {
        const int64_t left = std::max<int64_t>(dueNs - NowNs(), 0);
        ns = ns < 0 ? left : std::min(ns, left);
    }
    if (ns < 0) {
        return nullptr;
    }
    wait.tv_sec = static_cast<time_t>(ns / 1000000000);
    wait.tv_nsec = static_cast<long>(ns % 1000000000);
    return &wait;
}

}  // namespace

struct PtyServer::Impl {
    std::shared_ptr<SimulatedAdapter> adapter;
    std::string linkPath;
    SlaveCallback onNewSlave;
    mutable std::mutex pathMutex;
    std::string slavePath;  // guarded by pathMutex
    int master = -1;
    // Held open so that the master never sees a hang-up while programs
    // close and reopen the slave.
    int slaveKeep = -1;
    int lastRate = -1;
    OutputPump pump{false};
    LinePacer* pacer = nullptr;
    std::string paced;  // arrived bytes the master did not take yet
    ServingThread serving;

    std::string CurrentSlave() const {
        std::lock_guard<std::mutex> lock(pathMutex);
        return slavePath;
    }
    bool OpenPair(std::string& error);
    void ClosePair();
    bool PointLink(std::string& error);
    void RemoveLink();
    bool Renew();
    void SyncRate(uint32_t now);
    bool FlushPaced();
    void Serve();
};

bool PtyServer::Impl::OpenPair(std::string& error) {
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot open a pty");
        return false;
    }
    char name[PATH_MAX];
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0 ||
        ::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        error = SystemError("cannot set up the pty");
        ::close(fd);
        return false;
    }
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    int rate = adapter->AdapterRate();
    if (slave < 0 || !MakeRaw(slave, rate != kAnyRate ? rate : kDefaultRate)) {
        error = SystemError("cannot open the pty's slave");
        if (slave >= 0) {
            ::close(slave);
        }
        ::close(fd);
        return false;
    }
    master = fd;
    slaveKeep = slave;
    lastRate = -1;
    std::lock_guard<std::mutex> lock(pathMutex);
    slavePath = name;
    return true;
}

void PtyServer::Impl::ClosePair() {
    if (master >= 0) {
        ::close(slaveKeep);
        ::close(master);
        master = slaveKeep = -1;
    }
    pump.Clear();
    paced.clear();
    if (pacer != nullptr) {
        pacer->Clear();
    }
}

// Renames a fresh symlink over linkPath, so the path never dangles.
bool PtyServer::Impl::PointLink(std::string& error) {
    if (linkPath.empty()) {
        return true;
    }
    struct stat existing;
    if (::lstat(linkPath.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        error = linkPath + " exists and is not a symlink";
        return false;
    }
    std::string temporary = linkPath + ".new" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    std::string target = CurrentSlave();
    if (::symlink(target.c_str(), temporary.c_str()) != 0 ||
        ::rename(temporary.c_str(), linkPath.c_str()) != 0) {
        error = SystemError("cannot make the link " + linkPath);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Removes the symlink only while it still points at our slave.
void PtyServer::Impl::RemoveLink() {
    if (linkPath.empty()) {
        return;
    }
    char target[PATH_MAX];
    ssize_t length = ::readlink(linkPath.c_str(), target, sizeof target - 1);
    if (length > 0) {
        target[length] = '\0';
        if (CurrentSlave() == target) {
            ::unlink(linkPath.c_str());
        }
    }
}

// The link went down: the old pair ends (its users see a hang-up) and a
// new one takes its place.
bool PtyServer::Impl::Renew() {
    ClosePair();
    adapter->ResetLink();
    std::string error;
    if (!OpenPair(error) || !PointLink(error)) {
        ClosePair();
        {
            std::lock_guard<std::mutex> lock(pathMutex);
            slavePath.clear();
        }
        if (onNewSlave) {
            onNewSlave(std::string());
        }
        return false;
    }
    if (onNewSlave) {
        onNewSlave(CurrentSlave());
    }
    return true;
}

// On Linux the master reads the slave's terminal settings.
void PtyServer::Impl::SyncRate(uint32_t now) {
    termios2 line;
    if (::ioctl(master, TCGETS2, &line) != 0) {
        return;
    }
    int rate = static_cast<int>(line.c_ospeed);
    // Speed 0 hangs a real line up; it says nothing about the speed.
    if (rate > 0 && rate != lastRate) {
        lastRate = rate;
        adapter->SetLineRate(rate, now);
    }
}

// Paced: what the adapter sends goes to the pacer, and the master gets
// what has arrived by now. False when the master failed.
bool PtyServer::Impl::FlushPaced() {
    uint8_t bytes[4096];
    const int rate = lastRate > 0 ? lastRate : kDefaultRate;
    for (int got; (got = adapter->TakeOutput(bytes, sizeof bytes, TickCountMs())) > 0;) {
        pacer->AdapterSent(bytes, got, NowNs(), rate);
    }
    for (;;) {
        if (paced.empty()) {
            int arrived = pacer->TakeArrived(bytes, sizeof bytes, NowNs());
            if (arrived == 0) {
                return true;
            }
            paced.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(arrived));
        }
        ssize_t put = ::write(master, paced.data(), paced.size());
        if (put > 0) {
            paced.erase(0, static_cast<size_t>(put));
        } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        } else {
            return false;
        }
    }
}

void PtyServer::Impl::Serve() {
    uint8_t buffer[4096];
    if (pacer != nullptr) {
        ::prctl(PR_SET_TIMERSLACK, 1UL);  // bytes arrive on time, not up to 50 us late
    }
    for (;;) {
        uint32_t now = TickCountMs();
        SyncRate(now);
        int timeout = PollTimeout(*adapter, now, adapter->AwaitsLineRate() ? kRateWatchMs : -1);
        const bool flushed = pacer != nullptr ? FlushPaced() : pump.Flush(*adapter, master, now);
        if (!flushed || adapter->TakeDropRequest()) {
            if (!Renew()) {
                return;
            }
            continue;
        }
        const bool pending = pacer != nullptr ? !paced.empty() : pump.HasPending();
        pollfd fds[2] = {{serving.WakeFd(), POLLIN, 0},
                         {master, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0}};
        timespec wait{};
        timespec* until = WaitUntil(timeout, pacer != nullptr ? pacer->NextDueNs() : -1, wait);
        if (::ppoll(fds, 2, until, nullptr) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        if (fds[1].revents & POLLIN) {
            // The speed the host set before it wrote decides how this reads.
            SyncRate(TickCountMs());
            ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0) {
                if (pacer != nullptr) {
                    pacer->HostSent(buffer, static_cast<int>(got), NowNs(),
                                    lastRate > 0 ? lastRate : kDefaultRate);
                }
                adapter->Receive(buffer, static_cast<int>(got), TickCountMs());
            } else if ((got == 0 || (errno != EAGAIN && errno != EINTR)) && !Renew()) {
                return;
            }
        } else if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !Renew()) {
            return;
        }
    }
}

PtyServer::PtyServer(std::shared_ptr<SimulatedAdapter> adapter) : impl_(new Impl) {
    impl_->adapter = std::move(adapter);
}

PtyServer::~PtyServer() {
    Stop();
}

bool PtyServer::Start(const std::string& linkPath, std::string& error, SlaveCallback onNewSlave) {
    Impl& impl = *impl_;
    if (!impl.serving.CanStart(error)) {
        return false;
    }
    impl.linkPath = linkPath;
    impl.onNewSlave = std::move(onNewSlave);
    if (!impl.OpenPair(error)) {
        return false;
    }
    if (!impl.PointLink(error)) {
        impl.ClosePair();
        return false;
    }
    impl.adapter->ResetLink();
    impl.serving.Start([&impl] { impl.Serve(); });
    return true;
}

void PtyServer::Stop() {
    Impl& impl = *impl_;
    if (!impl.serving.Stop()) {
        return;
    }
    impl.RemoveLink();
    impl.ClosePair();
}

void PtyServer::Pace(LinePacer* pacer) {
    impl_->pacer = pacer;
}

std::string PtyServer::SlavePath() const {
    return impl_->CurrentSlave();
}

}  // namespace zentrik::sim
