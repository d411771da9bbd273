// ZentrikFwUpdater: the main line's engine; 115200 baud preselected.
#include "ui/product.h"

#include "engine/update_engine.h"

namespace zentrik::ui {

const ProductConfig& ThisProduct() {
    static const ProductConfig config{4};
    return config;
}

UpdateEngine& ProductEngine() {
    static UpdateEngine engine;
    return engine;
}

}  // namespace zentrik::ui
