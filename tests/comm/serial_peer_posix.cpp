/*
 * The Linux SerialPeer is a pseudo-terminal pair held in the test process, and the port opens its
 * slave path. Every call goes straight to the pair, except a delayed send, which runs on a thread
 * of its own.
 */
#include <chrono>
#include <thread>
#include <vector>

#include "serial_peer.h"
#include "support/pty_pair.h"

namespace zentrik {
namespace testing {
namespace {

class PtyPeer : public SerialPeer {
  public:
    ~PtyPeer() override {
        for (std::thread& sender : delayed_) {
            sender.join();
        }
    }
    bool ok() const { return pty_.ok(); }
    std::string PortName() override { return pty_.SlavePath(); }
    bool Send(const std::string& bytes, int delayMs) override {
        if (delayMs <= 0) {
            return pty_.Send(bytes);
        }
        // The thread holds its own copy of bytes. The destructor joins all these threads before
        // pty_ is destroyed. The send's result is never reported, so Send returns true at once.
        delayed_.emplace_back([this, bytes, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            pty_.Send(bytes);
        });
        return true;
    }
    std::string Receive(size_t count, int timeoutMs) override {
        return pty_.Receive(count, timeoutMs);
    }
    void Discard() override { pty_.Discard(); }
    int LineSpeed() override { return pty_.LineSpeed(); }
    void HangUp() override { pty_.HangUp(); }

  private:
    PtyPair pty_;
    std::vector<std::thread> delayed_;
};

}  // namespace

std::unique_ptr<SerialPeer> SerialPeer::Create(std::string& why) {
    std::unique_ptr<PtyPeer> peer(new PtyPeer);
    // A pair that failed to open yields no peer, with the reason given in why.
    if (!peer->ok()) {
        why = "no pseudo-terminal could be opened";
        return nullptr;
    }
    return std::unique_ptr<SerialPeer>(peer.release());
}

}  // namespace testing
}  // namespace zentrik
