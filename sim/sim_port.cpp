/*
 * Presents a SimulatedAdapter as a Port and feeds the adapter the time from TickCountMs on every
 * call. mutex_ guards open_ and is the lock the condition variable waits with. Write, SetBaudRate
 * and Close notify it, and Read sleeps on it between polls of the adapter's output. Once Close or
 * a drop request clears open_, nothing sets it again, so Read and Write fail from then on.
 */
#include "sim/sim_port.h"

#include <chrono>

#include "comm/runtime.h"

namespace zentrik::sim {

SimPort::SimPort(std::shared_ptr<SimulatedAdapter> adapter, int lineRate)
    : adapter_(std::move(adapter)) {
    adapter_->ResetLink();
    adapter_->SetLineRate(lineRate, TickCountMs());
}

SimPort::~SimPort() {
    Close();
}

void SimPort::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) {
        open_ = false;
        adapter_->ResetLink();
    }
    wake_.notify_all();
}

bool SimPort::Read(unsigned char* buffer, int count, int timeoutMs) {
    if (count < 0 || (buffer == nullptr && count > 0)) {
        return false;
    }
    const uint32_t start = TickCountMs();
    std::unique_lock<std::mutex> lock(mutex_);
    int done = 0;
    for (;;) {
        if (!open_) {
            return false;
        }
        uint32_t now = TickCountMs();
        // Bytes taken in an earlier pass stay in buffer, and this pass appends after them.
        done += adapter_->TakeOutput(buffer + done, count - done, now);
        if (done >= count) {
            return true;
        }
        int32_t left = TimeLeftMs(start, timeoutMs, now);
        if (left <= 0) {
            return false;
        }
        // Wake when the adapter sends by itself, or at the deadline.
        int next = adapter_->MsUntilNextEvent(now);
        // Waits only until the adapter's next timed event when that comes before the deadline;
        // with next 20 and left 500, it waits 20 ms. A next of -1 means the whole remaining time.
        int waitMs = next >= 0 && next < left ? next : left;
        wake_.wait_for(lock, std::chrono::milliseconds(waitMs));
    }
}

bool SimPort::Write(const unsigned char* buffer, int count, int) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_ || count < 0 || (buffer == nullptr && count > 0)) {
        return false;
    }
    adapter_->Receive(buffer, count, TickCountMs());
    if (adapter_->TakeDropRequest()) {
        open_ = false;  // the bytes went out; then the link went down
    }
    wake_.notify_all();
    return true;
}

// These two calls skip mutex_ and rely on the adapter's own lock.
void SimPort::ClearInput() {
    adapter_->DiscardOutput(TickCountMs());
}

int SimPort::PendingInput() {
    return adapter_->PendingOutput(TickCountMs());
}

int SimPort::SetBaudRate(int rate) {
    if (rate <= 0) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    adapter_->SetLineRate(rate, TickCountMs());
    wake_.notify_all();
    return 1;
}

}  // namespace zentrik::sim
