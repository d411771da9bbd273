#include "engine/device_table.h"

#include <cstring>

namespace zentrik {
namespace {

// clang-format off
// Fields: product texts; version query; version heads; too-old head;
// threshold; upgrade-first text; no-upgrade text.
const ElmModel kKelo03 = {
    {{"KeloPro v", nullptr, false}, {}, {}, {}},
    "VTVERS\r",
    {{"KeloXX V", "KeloXX V", false}, {}, {}, {}},
    "Kelo V3",
    4005, "Please upgrade to version KeloPro_V4.0.0X first!\r\n", nullptr};
const ElmModel kBxq3313 = {
    {{"Q_Tern01", nullptr, false}, {"Zentrik MC", nullptr, false},
     {"Zentrik-MC", nullptr, true}, {}},
    "VTI\r",
    {{"Q_Tern01", "Q_Tern01 v", false}, {"Zentrik MC", "Zentrik MC v", false},
     {"Zentrik-MC", "Zentrik-MC v", true}, {}},
    nullptr,
    2229, "Please upgrade to version Zentrik_MC_V2.2.2X first!\r\n", nullptr};
const ElmModel kBxq3311 = {
    {{"Zentrik BM", nullptr, false}, {}, {}, {}},
    "VTI\r",
    {{"Zentrik BM", "Zentrik BM v", false}, {}, {}, {}},
    nullptr,
    2229, "Please upgrade to version Zentrik_BM_V2.2.2X first!\r\n", nullptr};
const ElmModel kBxq3312 = {
    {{"Zentrik FD", nullptr, false}, {}, {}, {}},
    "VTI\r",
    {{"Zentrik FD", "Zentrik FD v", false}, {}, {}, {}},
    nullptr,
    2229, "Please upgrade to version Zentrik_FD_V2.2.2X first!\r\n", nullptr};
const ElmModel kKelo01 = {
    {{"Kelo01 v", nullptr, false}, {}, {}, {}},
    "VTVERS\r",
    {{"KeloXX V", "KeloXX V", false}, {}, {}, {}},
    nullptr,
    4005, nullptr, "There is no upgrade function for this product!\r\n"};

// The FS adapter takes its blocks at 2 Mbps: it confirms the request at the
// old speed and announces itself at the new one.
const FastLink k2Mbps = {"VT DLBD 02\r", 2000000, "BXQ332 Update",
                         "Change the baud rate to 2Mbps!\r\n"};
// Firmware that names itself so in its "VTI\r" reply is not updated by file.
const char kRefusedFs[] = "Zentrik FS v2.2.01";

// Fields: kind, family, 'X' digit, ELM-type data; "VTVERS\r"
// reply head, file model-name head; download request, refused "VTI\r" text,
// fast link.
const DeviceModel kModels[] = {
    {kKindKelo03,  kFamilyLine, '5', &kKelo03,  nullptr,   nullptr,         nullptr,         nullptr,    nullptr},
    {kKindBxq3313, kFamilyLine, '9', &kBxq3313, nullptr,   nullptr,         nullptr,         nullptr,    nullptr},
    {kKindBxq3311, kFamilyLine, '9', &kBxq3311, nullptr,   nullptr,         nullptr,         nullptr,    nullptr},
    {kKindBxq3312, kFamilyLine, '9', &kBxq3312, nullptr,   nullptr,         nullptr,         nullptr,    nullptr},
    {kKindKelo01,  kFamilyLine, '5', &kKelo01,  nullptr,   nullptr,         nullptr,         nullptr,    nullptr},
    {kKindBxq3322, kFamily33x,  '9', nullptr,   "BXQ332",  "Zentrik FS v",  "VTDLBXQ332\r",  kRefusedFs, &k2Mbps},
    {kKindBxq3422, kFamily33x,  '9', nullptr,   "BXQ3422", "Zentrik FS BT", "VTDLBXQ3422\r", kRefusedFs, nullptr},
    {kKindBxq1103, kFamily11xx, '9', nullptr,   "BXQ1103", "BXQ1103",       nullptr,         nullptr,    nullptr},
    {kKindBxq1101, kFamily11xx, '9', nullptr,   "BXQ1101", "BXQ1101",       nullptr,         nullptr,    nullptr},
    {kKindBxq3425, kFamily33x,  '9', nullptr,   "BXQ3425", "Zentrik MS BT", "VTDLBXQ3425\r", kRefusedFs, nullptr},
};

// An 11xx file is taken as one for the BXQ1103 until the model check has
// read its model name.
const FamilyModels kFamilies[] = {
    {kFamily33x,  {kKindBxq3422, kKindBxq3322, kKindBxq3425}, kKindNone},
    {kFamily11xx, {kKindBxq1103, kKindBxq1101, kKindNone},    kKindBxq1103},
};
// clang-format on

bool StartsWith(const char* text, const char* head) {
    return text != nullptr && head != nullptr && std::strncmp(text, head, std::strlen(head)) == 0;
}

const FamilyModels* FindFamilyModels(FirmwareFamily family) {
    for (const FamilyModels& models : kFamilies) {
        if (models.family == family) {
            return &models;
        }
    }
    return nullptr;
}

}  // namespace

const DeviceModel* FindDeviceModel(DeviceKind kind) {
    for (const DeviceModel& model : kModels) {
        if (model.kind == kind) {
            return &model;
        }
    }
    return nullptr;
}

char VersionXDigit(DeviceKind kind) {
    const DeviceModel* model = FindDeviceModel(kind);
    return model != nullptr ? model->xDigit : '9';
}

DeviceKind AdapterKindFromVersionReply(const char* reply, FirmwareFamily family) {
    for (const DeviceModel& model : kModels) {
        if (model.family == family && StartsWith(reply, model.versionReplyHead)) {
            return model.kind;
        }
    }
    return StartsWith(reply, "?") ? kKindBootLoader : kKindNone;
}

DeviceKind FileKindFromModelName(const char* modelName, FirmwareFamily family) {
    const FamilyModels* models = FindFamilyModels(family);
    if (models == nullptr) {
        return kKindNone;
    }
    for (DeviceKind kind : models->fileNameOrder) {
        const DeviceModel* model = FindDeviceModel(kind);
        if (model != nullptr && StartsWith(modelName, model->fileNameHead)) {
            return kind;
        }
    }
    return kKindNone;
}

DeviceKind ParsedFileKind(FirmwareFamily family) {
    const FamilyModels* models = FindFamilyModels(family);
    return models != nullptr ? models->parsedKind : kKindNone;
}

}  // namespace zentrik
