// The adapter's two version texts as the Output pane shows them.
#include <cstring>

#include "engine/adapter_query.h"
#include "engine/command_channel.h"
#include "engine/exchange_limits.h"
#include "engine/hex_text.h"
#include "engine/identification.h"

namespace zentrik {
namespace {

struct Readout {
    const char* command;
    const char* head;  // stepped over when the reply still begins with it
    char letter;       // a reply without it is no version
    const char* label;
};

const Readout kDeviceReadout = {"VTVERS\r", "VTVERS", 'V', "device version:"};
const Readout kAdapterReadout = {"VTI\r", "VTI", 'v', "Adapter version:"};

bool ShowVersion(Job& job, DeviceKind kind, const Readout& readout) {
    if (FindDeviceModel(kind) == nullptr) {
        return false;
    }
    char reply[kVersionReplySize] = {};
    if (Exchange(job.port, readout.command, reply, sizeof reply, kReplyLimitMs, kReplyLimitMs) <
        0) {
        return false;
    }
    CutEcho(reply, readout.command);
    if (std::strchr(reply, readout.letter) == nullptr) {
        return false;
    }
    char* text = SkipPrefix(reply, readout.head, 255);
    RemoveChar(text, '>');
    job.Text(readout.label);
    job.Text(text);
    job.Text("\r\n");
    return true;
}

}  // namespace

bool DeviceVersionReadout(Job& job, DeviceKind kind) {
    return ShowVersion(job, kind, kDeviceReadout);
}

bool AdapterVersionReadout(Job& job, DeviceKind kind) {
    return ShowVersion(job, kind, kAdapterReadout);
}

}  // namespace zentrik
