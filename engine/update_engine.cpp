#include "engine/update_engine.h"

#include <cstring>
#include <utility>

#include "comm/link_settings.h"
#include "comm/open_port.h"
#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/downloads.h"
#include "engine/firmware_buffer.h"
#include "engine/firmware_parsers.h"
#include "engine/identification.h"
#include "engine/job.h"

namespace zentrik {
namespace {

constexpr int kOpenAttempts = 3;

const char kNotEnoughMemory[] = "**Failed** Not enough memory!\r\n";
const char kParameterError[] = "**Failed** Port parameter error!\r\n";
const char kConnectionError[] = "**Failed** Port connection error!\r\n";
// A cut path could name another file, so a path that does not fit is refused.
const char kPathTooLong[] = "**Failed** Firmware file path is too long!\r\n";
const char kPortOpened[] = "Port is opened!\r\n";
const char kFileInvalid[] = "**Failed** File is Invalid!\r\n";
const char kFormatError[] = "**Failed** update file format error!\r\n";
const char kFinished[] = "File download finished!\r\n";

// The path as a slot holds it (null reads as empty), or null after the
// failure text when it does not fit.
const char* FittingPath(const char* path, const Reporter& reporter) {
    if (path == nullptr) {
        return "";
    }
    if (std::strlen(path) >= sizeof PortSlot().firmwarePath) {
        reporter.Text(kPathTooLong);
        return nullptr;
    }
    return path;
}

}  // namespace

UpdateEngine::UpdateEngine(const ProductLine& line) : line_(line) {}

UpdateEngine::~UpdateEngine() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CloseLink(slot);
    }
}

void UpdateEngine::Init(void* userData, EngineCallback callback) {
    reporter_.userData = userData;
    reporter_.callback = callback;
}

int UpdateEngine::FindFreeSlot() const {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!slots_[slot].port) {
            return slot;
        }
    }
    return -1;
}

int UpdateEngine::FillSlot(int slot, std::unique_ptr<Port> port, const char* firmwarePath) {
    slots_[slot].port = std::move(port);
    std::memcpy(slots_[slot].firmwarePath, firmwarePath, std::strlen(firmwarePath) + 1);
    reporter_.Text(kPortOpened);
    return slot;
}

int UpdateEngine::OpenLink(const char* connection, const char* firmwarePath) {
    int slot = FindFreeSlot();
    if (slot < 0) {
        reporter_.Text(kNotEnoughMemory);
        return -1;
    }
    const ParsedLink link = ParseConnectionString(connection != nullptr ? connection : "");
    if (link.syntax != LinkSyntax::kOk) {
        reporter_.Text(kParameterError);
        return -1;
    }
    firmwarePath = FittingPath(firmwarePath, reporter_);
    if (firmwarePath == nullptr) {
        return -1;
    }
    OpenedPort opened = OpenPort(link.settings, kOpenAttempts);
    if (opened.port) {
        return FillSlot(slot, std::move(opened.port), firmwarePath);
    }
    reporter_.Text(kConnectionError);
    return -1;
}

int UpdateEngine::AdoptPort(std::unique_ptr<Port> port, const char* firmwarePath) {
    int slot = FindFreeSlot();
    if (slot < 0) {
        reporter_.Text(kNotEnoughMemory);
        return -1;
    }
    firmwarePath = FittingPath(firmwarePath, reporter_);
    if (firmwarePath == nullptr) {
        return -1;
    }
    return FillSlot(slot, std::move(port), firmwarePath);
}

void UpdateEngine::CloseLink(int slot) {
    if (slot >= 0 && slot < kSlotCount) {
        slots_[slot].port.reset();
    }
}

Port* UpdateEngine::SlotPort(int slot) const {
    return slot >= 0 && slot < kSlotCount ? slots_[slot].port.get() : nullptr;
}

void UpdateEngine::RunUpdate(int slot) {
    Port* port = SlotPort(slot);
    if (port == nullptr) {
        return;
    }
    Job job(*port, reporter_, line_);
    job.Progress(1);

    FirmwareBuffer buffer;
    int size = ReadWholeFile(slots_[slot].firmwarePath, buffer.data);
    if (size < 0) {
        job.Text(kFileInvalid);
        return;
    }
    if (size < kMinimumFirmwareSize) {
        job.Text(kFileInvalid);
        return;
    }
    job.firmware = buffer.data;
    job.firmwareSize = size;

    char reply[2048] = {};
    Exchange(*port, "ATE1\r", reply, sizeof reply, 2000, 2000);

    bool accepted = ParseFirmwareFile(job.firmware, size, job.file, line_) != kFamilyNone;
    if (!accepted) {
        job.Text(kFormatError);
    }
    // With no records there is no per-record progress to compute.
    job.progressStep = job.file.recordCount > 0 ? 90.0 / job.file.recordCount : 0.0;
    job.Progress(2);
    if (!accepted) {
        return;
    }

    int result = -1;
    switch (job.file.fileFamily) {
        case kFamily33x:
            result = BlockDownload(job);
            break;
        case kFamilyLine:
            result = LineDownload(job);
            break;
        case kFamily11xx:
            result = Download11xx(job);
            break;
        default:
            job.Text(kFormatError);
            break;
    }
    if (result < 0) {
        return;
    }
    job.Text(kFinished);
    job.Progress(100);
}

void UpdateEngine::ReadVersions(int slot) {
    Port* port = SlotPort(slot);
    if (port == nullptr) {
        return;
    }
    Job job(*port, reporter_, line_);
    DeviceVersionReadout(job, kKindKelo03);
    AdapterVersionReadout(job, kKindKelo03);
}

}  // namespace zentrik
