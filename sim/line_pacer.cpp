/*
 * Implements LinePacer. HostSent moves the host direction's wire clock forward byte by byte and
 * starts a new logged exchange at the first byte after a carriage return. AdapterSent queues each
 * reply as a burst that leaves at the latest of three times: when the previous burst has arrived,
 * the host's last arrival plus the turnaround, and now. TakeArrived and NextDueNs hand the bursts
 * over in order. Clear, also run by the destructor, logs the open exchange.
 */
#include "sim/line_pacer.h"

#include <algorithm>

namespace zentrik::sim {
namespace {

constexpr int64_t kBitsPerByte = 10;  // start, 8 data, stop
constexpr size_t kHeadBytes = 12;
// Bytes whose arrivals follow within this time are handed over together
// (when the last of them has arrived), so that a fast line costs no
// wake-up per byte.
constexpr int64_t kGatherNs = 100000;

int64_t ByteNs(int rate) {
    // Integer wire time of one byte; at 115200 bit/s this gives 10000000000 / 115200 = 86805 ns,
    // and a rate of 0 or less gives 0.
    return rate > 0 ? kBitsPerByte * 1000000000LL / rate : 0;
}

}  // namespace

LinePacer::LinePacer(int64_t turnaroundNs, std::FILE* log)
    : turnaroundNs_(turnaroundNs), log_(log) {}

LinePacer::~LinePacer() {
    Clear();
}

void LinePacer::HostSent(const uint8_t* bytes, int count, int64_t nowNs, int rate) {
    const int64_t byteNs = ByteNs(rate);
    // Bytes seen while earlier ones are still on the wire queue behind them.
    int64_t wireNs = std::max(nowNs, inFreeNs_);
    for (int i = 0; i < count; ++i) {
        // A byte after the end of a command begins the next exchange.
        if (!open_ || commandEnded_) {
            FinishExchange();
            open_ = true;
            commandEnded_ = false;
            startNs_ = wireNs;
            rate_ = rate;
        }
        wireNs += byteNs;
        ++inBytes_;
        // Only printable bytes count toward the head, so the carriage return never appears in the
        // log.
        if (head_.size() < kHeadBytes && bytes[i] >= 0x20 && bytes[i] < 0x7F) {
            head_ += static_cast<char>(bytes[i]);
        }
        commandEnded_ = bytes[i] == '\r';
    }
    inFreeNs_ = wireNs;
    lastInEndNs_ = wireNs;
}

void LinePacer::AdapterSent(const uint8_t* bytes, int count, int64_t nowNs, int rate) {
    if (count <= 0) {
        return;
    }
    Burst burst;
    burst.byteNs = ByteNs(rate);
    // The burst waits for three things: the previous burst to finish, the turnaround after the
    // host's last byte, and the present moment.
    burst.departNs = std::max({outFreeNs_, lastInEndNs_ + turnaroundNs_, nowNs});
    burst.bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    outFreeNs_ = burst.ArrivalNs(burst.bytes.size() - 1);
    outBytes_ += count;
    endNs_ = outFreeNs_;
    bursts_.push_back(std::move(burst));
}

int LinePacer::TakeArrived(uint8_t* out, int capacity, int64_t nowNs) {
    int taken = 0;
    while (taken < capacity && !bursts_.empty()) {
        Burst& burst = bursts_.front();
        while (taken < capacity && burst.handed < burst.bytes.size() &&
               burst.ArrivalNs(burst.handed) <= nowNs) {
            out[taken++] = static_cast<uint8_t>(burst.bytes[burst.handed++]);
        }
        if (burst.handed < burst.bytes.size()) {
            // A burst not yet fully handed over blocks later bursts, so bytes keep their order.
            break;
        }
        bursts_.pop_front();
    }
    return taken;
}

int64_t LinePacer::NextDueNs() const {
    if (bursts_.empty()) {
        return -1;
    }
    const Burst& burst = bursts_.front();
    const int64_t next = burst.ArrivalNs(burst.handed);
    const int64_t last = burst.ArrivalNs(burst.bytes.size() - 1);
    // At 86805 ns a byte, two waiting bytes end 86805 ns apart, which is within 100000 ns, so both
    // are due together when the last arrives.
    return last - next <= kGatherNs ? last : next + kGatherNs;
}

void LinePacer::Clear() {
    bursts_.clear();
    FinishExchange();
    if (log_ != nullptr) {
        std::fflush(log_);  // not per line: the log must not slow the line down
    }
}

void LinePacer::FinishExchange() {
    if (open_ && log_ != nullptr) {
        std::fprintf(log_, "%lld %d %d %lld %d %s\n", static_cast<long long>(startNs_), inBytes_,
                     outBytes_, static_cast<long long>(endNs_), rate_, head_.c_str());
    }
    open_ = false;
    inBytes_ = outBytes_ = 0;
    endNs_ = 0;
    head_.clear();
}

}  // namespace zentrik::sim
