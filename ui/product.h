// The fixed properties of each dialog program that its code needs (the rest
// is in its resources): which engine it runs and which baud rate its serial
// panels preselect. Each program links exactly one implementation.
#pragma once

namespace zentrik {
class UpdateEngine;
}

namespace zentrik::ui {

struct ProductConfig {
    int defaultBaudIndex;  // into the panels' list of 13 rates
};

const ProductConfig& ThisProduct();

// The program's one engine, alive until the program exits.
UpdateEngine& ProductEngine();

}  // namespace zentrik::ui
