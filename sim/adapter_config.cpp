/*
 * Holds the simulated adapters' model table, indexed by kind 0 to 9, and answers questions about a
 * kind from it: its default configuration and texts, its boot-loader family, its 33x download
 * request, and the kind a text names. Every lookup by kind goes through ModelOf, so a kind outside
 * the table yields empty texts, Family::None or nullptr instead of an out-of-range read.
 * CheckConfig reports the first problem it finds in a configuration.
 */
#include "sim/adapter_config.h"

namespace zentrik::sim {
namespace {

struct Model {
    const char* name;
    Family family;
    const char* infoText;
    const char* versionText;
    const char* request;
};

// A row's position is its kind number; request is set only for the Block33x models.
const Model kModels[] = {
    {"Kelo03", Family::Line, "KeloPro v4.0.05", "KeloXX V4.0.05", nullptr},
    {"BXQ3313", Family::Line, "Zentrik MC v2.2.29", "Zentrik MC V2.2.29", nullptr},
    {"BXQ3311", Family::Line, "Zentrik BM v2.2.29", "Zentrik BM V2.2.29", nullptr},
    {"BXQ3312", Family::Line, "Zentrik FD v2.2.29", "Zentrik FD V2.2.29", nullptr},
    {"Kelo01", Family::Line, "Kelo01 v4.0.10", "KeloXX V4.0.10", nullptr},
    {"BXQ3322", Family::Block33x, "Zentrik FS v2.3.01", "BXQ3322 V1.0.3", "VTDLBXQ332"},
    {"BXQ3422", Family::Block33x, "Zentrik FS BT v1.0.2", "BXQ3422 V1.0.2", "VTDLBXQ3422"},
    {"BXQ1103", Family::Line11xx, "Zentrik OBD v1.0.1", "BXQ1103 V1.0.1", nullptr},
    {"BXQ1101", Family::Line11xx, "Zentrik OBD v1.0.1", "BXQ1101 V1.0.1", nullptr},
    {"BXQ3425", Family::Block33x, "Zentrik MS BT v1.0.0", "BXQ3425 V1.0.0", "VTDLBXQ3425"},
};

// Every model's firmware files carry this tag unless told otherwise.
constexpr char kProductTag[] = "ZentrikOBD";

constexpr int kModelCount = static_cast<int>(sizeof kModels / sizeof kModels[0]);

const Model* ModelOf(int kind) {
    return kind >= 0 && kind < kModelCount ? &kModels[kind] : nullptr;
}

}  // namespace

AdapterConfig ConfigForKind(int kind) {
    AdapterConfig config;
    config.kind = kind;
    if (const Model* model = ModelOf(kind)) {
        config.infoText = model->infoText;
        config.versionText = model->versionText;
        config.productText = kProductTag;
    }
    return config;
}

Family FamilyOfKind(int kind) {
    const Model* model = ModelOf(kind);
    return model != nullptr ? model->family : Family::None;
}

// Model codes are tried before digits, so "BXQ3422" gives 6 and "6" gives 6, while "10" or ""
// gives -1.
int KindFromText(const std::string& text) {
    for (int kind = 0; kind < kModelCount; ++kind) {
        if (text == kModels[kind].name) {
            return kind;
        }
    }
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        return text[0] - '0';
    }
    return -1;
}

const char* DefaultProductTag() {
    return kProductTag;
}

const char* DownloadRequest(int kind) {
    const Model* model = ModelOf(kind);
    return model != nullptr ? model->request : nullptr;
}

// Checks run in order and the first failure is returned, so a configuration with a bad kind and a
// negative speed reports only the kind.
std::string CheckConfig(const AdapterConfig& config) {
    if (ModelOf(config.kind) == nullptr) {
        return "the kind must be 0 to 9";
    }
    if (config.baudRate < 0) {
        return "the line speed cannot be negative";
    }
    if (config.restartMs33x < 0 || config.restartMs11xx < 0 || config.idleMs11xx < 0 ||
        config.expectedLines11xx < 0) {
        return "times and counts cannot be negative";
    }
    return std::string();
}

}  // namespace zentrik::sim
