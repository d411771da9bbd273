// The adapter models the engine knows, by number.
#pragma once

namespace zentrik {

// Small integer naming one adapter model; 255 is a boot loader that does not
// name its model.
enum DeviceKind : int {
    kKindNone = -1,  // no model: a lookup that found nothing
    kKindKelo03 = 0,
    kKindBxq3313 = 1,
    kKindBxq3311 = 2,
    kKindBxq3312 = 3,
    kKindKelo01 = 4,
    kKindBxq3322 = 5,
    kKindBxq3422 = 6,
    kKindBxq1103 = 7,
    kKindBxq1101 = 8,
    kKindBxq3425 = 9,
    kKindBootLoader = 255,
};

}  // namespace zentrik
