// The adapter's firmware version as the version gate reads it, returned to
// the caller instead of judged: a front end confirms with it that the
// adapter runs the firmware it was just sent, or notes what ran before.
#pragma once

#include "engine/exchange_limits.h"
#include "engine/job.h"

namespace zentrik {

struct AdapterVersion {
    // The reply after the echo, '>' removed; empty when the adapter did not answer.
    char text[kVersionReplySize] = {};
    // The reply names the product of the kind asked for and a version.
    bool recognised = false;
    int number = 0;  // by the versionNumber rule, when recognised
};

// ELM-type kinds (0 to 4) are asked with the version gate's query and read
// by its reply heads on job.line; every other kind is asked "VTVERS\r" and
// recognised by its model's reply head and the version after it.
AdapterVersion ReadAdapterVersion(Job& job, DeviceKind kind);

}  // namespace zentrik
