// The two byte queues between a TcpPort's caller and its I/O thread, with the
// lock and the wake-ups both sides wait on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "comm/runtime.h"

namespace zentrik {

class TcpQueues {
  public:
    // The I/O thread's side.
    // Appends received bytes as one block and wakes a waiting Receive.
    void Deliver(const uint8_t* bytes, int count);
    // Takes up to capacity bytes to send, oldest first; wakes AwaitTaken once
    // the send queue is empty.
    int TakeOutgoing(uint8_t* out, int capacity);

    // The caller's side.
    // Exactly count bytes within timeoutMs, taken as one block; false leaves
    // the queue as it was.
    bool Receive(uint8_t* out, int count, int timeoutMs);
    void Queue(const uint8_t* bytes, int count);
    // True once the I/O thread has taken every queued byte; false at the
    // deadline, with the bytes left queued for later.
    bool AwaitTaken(int timeoutMs);
    void ClearReceived();
    int Received();

  private:
    std::mutex lock_;  // held around every transfer of several bytes
    std::condition_variable delivered_;
    std::condition_variable taken_;
    ByteQueue receiveQueue_;
    ByteQueue sendQueue_;
};

}  // namespace zentrik
