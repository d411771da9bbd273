#include "engine/device_table.h"

#include <cstring>

namespace zentrik {
namespace {

const char* const kMainModelCodes[] = {"Kelo03",  "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01",
                                       "BXQ3322", "BXQ3422", "BXQ1103", "BXQ1101", ""};
const char* const kLegacyModelCodes[] = {"Kelo03", "BXQ3313", "BXQ3311", "BXQ3312", "Kelo01", ""};

const ProductLine kMainLine = {kMainModelCodes, true, {23, 23, 23, 23, 23}};
// The older program holds its basic adapter (kind 4) to ELM327 2.2.
const ProductLine kLegacyLine = {kLegacyModelCodes, false, {23, 23, 23, 23, 22}};

// clang-format off
const ElmAdjustRule kOlderLineAdjust22 =
    {"VTI\r", 'v', -1, nullptr, 22, "2.2", "VTVADJ v", "ELM327"};
const ElmAdjustRule kOlderLineAdjust21 =
    {"VTI\r", 'v', -1, nullptr, 21, "2.1", "VTVADJ v", "ELM327"};
const ElmAdjustRule kNewerLineAdjust =
    {"VTVERS\r", 'V', 21, "2.3", -1, "2.2", "VT ZEZ_ATI ELM327 v", "OK"};

// Fields: product texts; version query; version heads; too-old head;
// threshold; upgrade-first text; no-upgrade text; adjustment.
const ElmModel kKelo03 = {
    {{"KeloPro v", nullptr, false}, {}, {}, {}},
    "VTVERS\r",
    {{"KeloXX V", "KeloXX V", false}, {}, {}, {}},
    "Kelo V3",
    4005, "Please upgrade to version KeloPro_V4.0.0X first!\r\n", nullptr,
    kOlderLineAdjust22};
const ElmModel kBxq3313 = {
    {{"Q_Tern01", nullptr, false}, {"Zentrik MC", nullptr, false},
     {"Zentrik-MC", nullptr, true}, {}},
    "VTI\r",
    {{"Q_Tern01", "Q_Tern01 v", false}, {"Zentrik MC", "Zentrik MC v", false},
     {"Zentrik-MC", "Zentrik-MC v", true}, {}},
    nullptr,
    2229, "Please upgrade to version Zentrik_MC_V2.2.2X first!\r\n", nullptr,
    kNewerLineAdjust};
const ElmModel kBxq3311 = {
    {{"Zentrik BM", nullptr, false}, {}, {}, {}},
    "VTI\r",
    {{"Zentrik BM", "Zentrik BM v", false}, {}, {}, {}},
    nullptr,
    2229, "Please upgrade to version Zentrik_BM_V2.2.2X first!\r\n", nullptr,
    kNewerLineAdjust};
const ElmModel kBxq3312 = {
    {{"Zentrik FD", nullptr, false}, {}, {}, {}},
    "VTI\r",
    {{"Zentrik FD", "Zentrik FD v", false}, {}, {}, {}},
    nullptr,
    2229, "Please upgrade to version Zentrik_FD_V2.2.2X first!\r\n", nullptr,
    kNewerLineAdjust};
const ElmModel kKelo01 = {
    {{"Kelo01 v", nullptr, false}, {}, {}, {}},
    "VTVERS\r",
    {{"KeloXX V", "KeloXX V", false}, {}, {}, {}},
    nullptr,
    4005, nullptr, "There is no upgrade function for this product!\r\n",
    kOlderLineAdjust21};

// Fields: kind, model code, family, 'X' digit, ELM-type data; "VTVERS\r"
// reply head, file model-name head, download request.
const DeviceModel kModels[] = {
    {kKindKelo03,  "Kelo03",  kFamilyLine, '5', &kKelo03,  nullptr, nullptr, nullptr},
    {kKindBxq3313, "BXQ3313", kFamilyLine, '9', &kBxq3313, nullptr, nullptr, nullptr},
    {kKindBxq3311, "BXQ3311", kFamilyLine, '9', &kBxq3311, nullptr, nullptr, nullptr},
    {kKindBxq3312, "BXQ3312", kFamilyLine, '9', &kBxq3312, nullptr, nullptr, nullptr},
    {kKindKelo01,  "Kelo01",  kFamilyLine, '5', &kKelo01,  nullptr, nullptr, nullptr},
    {kKindBxq3322, "BXQ3322", kFamily33x,  '9', nullptr, "BXQ332",  "Zentrik FS v",  "VTDLBXQ332\r"},
    {kKindBxq3422, "BXQ3422", kFamily33x,  '9', nullptr, "BXQ3422", "Zentrik FS BT", "VTDLBXQ3422\r"},
    {kKindBxq1103, "BXQ1103", kFamily11xx, '9', nullptr, "BXQ1103", "BXQ1103",       nullptr},
    {kKindBxq1101, "BXQ1101", kFamily11xx, '9', nullptr, "BXQ1101", "BXQ1101",       nullptr},
    {kKindBxq3425, nullptr,   kFamily33x,  '9', nullptr, "BXQ3425", "Zentrik MS BT", "VTDLBXQ3425\r"},
};
// clang-format on

// The order in which 33x files' model names are tested.
const int k33xFileOrder[] = {kKindBxq3422, kKindBxq3322, kKindBxq3425};
const int k11xxFileOrder[] = {kKindBxq1103, kKindBxq1101};

bool StartsWith(const char* text, const char* head) {
    return text != nullptr && head != nullptr && std::strncmp(text, head, std::strlen(head)) == 0;
}

}  // namespace

const ProductLine& MainProductLine() {
    return kMainLine;
}

const ProductLine& LegacyProductLine() {
    return kLegacyLine;
}

int FindModelCode(const ProductLine& line, const char* text) {
    if (text == nullptr) {
        return -1;
    }
    for (int i = 0; line.modelCodes[i][0] != '\0'; ++i) {
        if (std::strcmp(line.modelCodes[i], text) == 0) {
            return i;
        }
    }
    return -1;
}

int ElmVersionLimit(const ProductLine& line, int kind) {
    return kind >= 0 && kind < 5 ? line.elmVersionLimits[kind] : line.elmVersionLimits[0];
}

const DeviceModel* FindDeviceModel(int kind) {
    for (const DeviceModel& model : kModels) {
        if (model.kind == kind) {
            return &model;
        }
    }
    return nullptr;
}

char VersionXDigit(int kind) {
    const DeviceModel* model = FindDeviceModel(kind);
    return model != nullptr ? model->xDigit : '9';
}

int AdapterKindFromVersionReply(const char* reply, FirmwareFamily family) {
    for (const DeviceModel& model : kModels) {
        if (model.family == family && StartsWith(reply, model.versionReplyHead)) {
            return model.kind;
        }
    }
    return StartsWith(reply, "?") ? kKindBootLoader : -1;
}

int FileKindFromModelName(const char* modelName, FirmwareFamily family) {
    const int* order = family == kFamily33x ? k33xFileOrder : k11xxFileOrder;
    const int count = family == kFamily33x ? 3 : family == kFamily11xx ? 2 : 0;
    for (int i = 0; i < count; ++i) {
        const DeviceModel* model = FindDeviceModel(order[i]);
        if (StartsWith(modelName, model->fileNameHead)) {
            return model->kind;
        }
    }
    return -1;
}

}  // namespace zentrik
