/*
 * Offers no served link on Windows: ServeOnLink always sets the error text and returns null,
 * whatever adapter it gets.
 */
#include "bench/soak_adapter.h"

namespace zentrik::bench {

std::unique_ptr<SoakAdapter> ServeOnLink(std::shared_ptr<sim::SimulatedAdapter>,
                                         std::string& error) {
    error = "no simulated adapter of its own on a serial link here: give the LINK of one";
    return nullptr;
}

}  // namespace zentrik::bench
