// KeloFwUpdater: the older line's engine; 38400 baud preselected.
#include "ui/product.h"

#include "engine/update_engine.h"
#include "legacy/legacy_product_line.h"

namespace zentrik::ui {

const ProductConfig& ThisProduct() {
    static const ProductConfig config{2};
    return config;
}

UpdateEngine& ProductEngine() {
    static UpdateEngine engine(LegacyProductLine());
    return engine;
}

}  // namespace zentrik::ui
