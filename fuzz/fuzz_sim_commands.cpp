// The simulated adapter's command parser: any bytes from the host, in any
// split, to any model in either start state, at any line speed; its output is
// read as a host would, and its time moves on.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/parser_invariants.h"
#include "sim/adapter_config.h"
#include "sim/simulated_adapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    zentrik::sim::AdapterConfig config =
        zentrik::sim::ConfigForKind(input.ConsumeIntegralInRange(0, 9));
    config.state = input.ConsumeBool() ? zentrik::sim::StartState::BootLoader
                                       : zentrik::sim::StartState::Application;
    config.echo = input.ConsumeBool();
    config.restartMs33x = 5;
    config.restartMs11xx = 5;
    config.idleMs11xx = 5;
    zentrik::sim::SimulatedAdapter adapter(config);
    uint32_t now = 0;
    uint8_t out[512];
    while (input.remaining_bytes() > 0) {
        const int step = input.ConsumeIntegralInRange(0, 3);
        if (step == 0) {
            adapter.SetLineRate(input.ConsumeBool() ? 115200 : 2000000, now);
        } else if (step == 1) {
            now += input.ConsumeIntegralInRange(0, 3000);
        }
        const std::string bytes = input.ConsumeRandomLengthString(300);
        adapter.Receive(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<int>(bytes.size()), now);
        int got = adapter.TakeOutput(out, sizeof out, now);
        zentrik::Require(got >= 0 && got <= static_cast<int>(sizeof out));
        zentrik::Require(adapter.MsUntilNextEvent(now) >= -1);
        adapter.TakeDropRequest();
    }
    now += 10000;
    while (adapter.TakeOutput(out, sizeof out, now) > 0) {
    }
    return 0;
}
