// The soak's adapter behind a real serial link of this machine, one per
// update: on Linux a pty served by the simulated adapter; on Windows there is
// none of its own (the soak is then given the LINK of an adapter served from
// outside, a COM port with the native simulated adapter behind it).
#pragma once

#include <memory>
#include <string>

#include "sim/simulated_adapter.h"

namespace zentrik::bench {

class SoakAdapter {
  public:
    virtual ~SoakAdapter() = default;
    // The LINK the updater opens.
    virtual std::string Link() const = 0;
};

// Null, with error set, where the platform has no served link of its own.
std::unique_ptr<SoakAdapter> ServeOnLink(std::shared_ptr<sim::SimulatedAdapter> adapter,
                                         std::string& error);

}  // namespace zentrik::bench
