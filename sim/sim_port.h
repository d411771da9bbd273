// The simulated adapter as an in-process Port, for the engine to use
// directly (UpdateEngine::AdoptPort). SetBaudRate changes the simulated
// line speed; Read waits on a condition variable until the adapter has
// sent enough, the adapter's next timed event, or the time-out.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "comm/port.h"
#include "sim/simulated_adapter.h"

namespace zentrik::sim {

class SimPort : public Port {
  public:
    // lineRate: the speed the host side starts with, as a serial port opened at it.
    explicit SimPort(std::shared_ptr<SimulatedAdapter> adapter, int lineRate = 115200);
    ~SimPort() override;

    // Ends the link; a blocked Read returns false.
    void Close();
    bool Read(unsigned char* buffer, int count, int timeoutMs) override;
    bool Write(const unsigned char* buffer, int count, int timeoutMs) override;
    void ClearInput() override;
    int PendingInput() override;
    // 1, or -1 for a rate that is not positive.
    int SetBaudRate(int rate) override;

    SimulatedAdapter& Adapter() { return *adapter_; }

  private:
    std::shared_ptr<SimulatedAdapter> adapter_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool open_ = true;
};

}  // namespace zentrik::sim
