// KeloFwUpdater: the older line's engine; 38400 baud preselected.
#include "ui/product.h"

#include "legacy/legacy_update_engine.h"

namespace zentrik::ui {

const ProductConfig& ThisProduct() {
    static const ProductConfig config{2};
    return config;
}

UpdateEngine& ProductEngine() {
    static LegacyUpdateEngine engine;
    return engine;
}

}  // namespace zentrik::ui
