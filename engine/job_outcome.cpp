/*
 * Maps each LinkFailure to the failure text that OpenLink reports for it.
 */
#include "engine/job_outcome.h"

namespace zentrik {

const char* LinkFailureText(LinkFailure failure) {
    switch (failure) {
        case LinkFailure::kNoFreeSlot:
            return "**Failed** Not enough memory!\r\n";
        case LinkFailure::kMalformedConnection:
            return "**Failed** Port parameter error!\r\n";
        case LinkFailure::kPathTooLong:
            return "**Failed** Firmware file path is too long!\r\n";
        case LinkFailure::kCannotOpen:
            return "**Failed** Port connection error!\r\n";
        case LinkFailure::kNone:
            break;
    }
    // kNone, or any value outside the enum, gives an empty text.
    return "";
}

}  // namespace zentrik
