// Paces a simulated adapter's serial line as a real one would run: the
// host's bytes take their wire time (10 bits a byte at the line's rate)
// before the adapter has them all, and the adapter's replies leave a set
// turnaround after that and arrive at the same rate. Each exchange (a
// command and what the adapter sent for it) can be logged with its times,
// so that an update's wall time can be set beside the protocol's bound.
// Transport-free: times come in as nanoseconds of one monotonic clock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

namespace zentrik::sim {

class LinePacer {
  public:
    // log (may be null) gets one line per exchange:
    // "START_NS IN_BYTES OUT_BYTES END_NS RATE HEAD", where START_NS is when
    // the command's first byte went onto the wire, END_NS when the last byte
    // sent for it arrived, and HEAD the command's first (up to 12) bytes.
    LinePacer(int64_t turnaroundNs, std::FILE* log);
    ~LinePacer();
    LinePacer(const LinePacer&) = delete;
    LinePacer& operator=(const LinePacer&) = delete;

    // Bytes the host wrote, seen at nowNs, on a line at rate bit/s.
    void HostSent(const uint8_t* bytes, int count, int64_t nowNs, int rate);
    // Bytes the adapter sent at nowNs: they leave a turnaround after the
    // host's last byte has arrived, behind what is still on its way.
    void AdapterSent(const uint8_t* bytes, int count, int64_t nowNs, int rate);
    // Takes up to capacity bytes that have arrived at the host by nowNs.
    int TakeArrived(uint8_t* out, int capacity, int64_t nowNs);
    // When the next bytes are due to be handed over; -1 when none wait.
    // Bytes are handed over when they have arrived, a few together when
    // they follow closely, never early.
    int64_t NextDueNs() const;
    // Drops what is on its way (the link went down).
    void Clear();

  private:
    struct Burst {
        int64_t departNs;  // when its first byte goes onto the wire
        int64_t byteNs;    // wire time of one byte
        std::string bytes;
        size_t handed = 0;  // bytes already handed over
        int64_t ArrivalNs(size_t index) const {
            return departNs + static_cast<int64_t>(index + 1) * byteNs;
        }
    };
    void FinishExchange();

    const int64_t turnaroundNs_;
    std::FILE* log_;
    int64_t inFreeNs_ = 0;      // the host's direction is busy until then
    int64_t outFreeNs_ = 0;     // the adapter's direction
    int64_t lastInEndNs_ = 0;   // the host's latest byte arrives then
    std::deque<Burst> bursts_;  // the adapter's bytes on their way

    // The exchange being logged.
    bool open_ = false;
    bool commandEnded_ = false;
    int64_t startNs_ = 0;
    int inBytes_ = 0;
    int outBytes_ = 0;
    int64_t endNs_ = 0;
    int rate_ = 0;
    std::string head_;
};

}  // namespace zentrik::sim
