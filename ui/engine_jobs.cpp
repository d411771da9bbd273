/*
 * Thin wrappers that pass each window request on to the program's one engine, as returned by
 * ProductEngine.
 */
#include "ui/engine_jobs.h"

#include "engine/update_engine.h"
#include "ui/product.h"

namespace zentrik::ui {

void InitEngine(void* window, EngineCallback callback) {
    ProductEngine().Init(window, callback);
}

int OpenJobLink(const char* connection, const char* firmwarePath) {
    return ProductEngine().OpenLink(connection, firmwarePath).slot;
}

void RunJobAndCloseLink(JobKind kind, int slot) {
    UpdateEngine& engine = ProductEngine();
    if (kind == JobKind::kUpdate) {
        engine.RunUpdate(slot);
    } else {
        engine.ReadVersions(slot);
    }
    // Runs after whichever job kind ran, so the slot opened by OpenJobLink is released.
    engine.CloseLink(slot);
}

void RequestEngineStop() {
    ProductEngine().RequestStop();
}

}  // namespace zentrik::ui
