// The adapter's two version texts as the Output pane shows them.
#include <cstring>

#include "engine/adapter_query.h"
#include "engine/command_channel.h"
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

int ShowVersion(Job& job, int kind, const Readout& readout) {
    if (kind < kKindKelo03 || kind > kKindBxq3425) {
        return -1;
    }
    char reply[kVersionReplySize] = {};
    if (Exchange(job.port, readout.command, reply, sizeof reply, kQueryTimeoutMs, kQueryTimeoutMs) <
        0) {
        return -1;
    }
    CutEcho(reply, readout.command);
    if (std::strchr(reply, readout.letter) == nullptr) {
        return -2;
    }
    char* text = SkipPrefix(reply, readout.head, 255);
    RemoveChar(text, '>');
    job.Text(readout.label);
    job.Text(text);
    job.Text("\r\n");
    return 1;
}

}  // namespace

int DeviceVersionReadout(Job& job, int kind) {
    return ShowVersion(job, kind, kDeviceReadout);
}

int AdapterVersionReadout(Job& job, int kind) {
    return ShowVersion(job, kind, kAdapterReadout);
}

}  // namespace zentrik
