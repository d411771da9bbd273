// Drives a SimulatedAdapter on a clock the test moves by hand: what the
// adapter sends is read at the test's "now", so timing is exact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/simulated_adapter.h"

namespace zentrik::sim::testing {

class AdapterDriver {
  public:
    // Starts near the 32-bit wrap of the tick counter unless told otherwise,
    // so every timer in the tests also crosses it.
    explicit AdapterDriver(AdapterConfig config, uint32_t start = 0xFFFFFF00u)
        : adapter(std::move(config)), now(start) {}

    // Sends bytes now; returns everything the adapter has sent by now.
    std::string Send(std::string_view bytes) {
        adapter.Receive(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<int>(bytes.size()), now);
        return Take();
    }
    // Sends a command ending in "\r".
    std::string Command(std::string_view command) { return Send(std::string(command) + "\r"); }
    std::string Take() {
        std::string out;
        uint8_t chunk[512];
        int got;
        while ((got = adapter.TakeOutput(chunk, sizeof chunk, now)) > 0) {
            out.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(got));
        }
        return out;
    }
    void Wait(int ms) { now += static_cast<uint32_t>(ms); }
    void HostRate(int rate) { adapter.SetLineRate(rate, now); }

    SimulatedAdapter adapter;
    uint32_t now;
};

inline AdapterConfig BootLoaderConfig(int kind) {
    AdapterConfig config = ConfigForKind(kind);
    config.state = StartState::BootLoader;
    return config;
}

}  // namespace zentrik::sim::testing
