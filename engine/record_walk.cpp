/*
 * Reads one hex line per call, resuming from the position the previous call left.
 */
#include "engine/record_walk.h"

#include <cstring>

#include "engine/hex_text.h"

namespace zentrik {

bool RecordWalk::Next(char* digits, int capacity, int& digitCount) {
    if (position_ >= job_.firmwareSize) {
        return false;
    }
    digitCount = 0;
    position_ =
        NextHexLine(job_.firmware, job_.firmwareSize, position_, digits, capacity, &digitCount);
    // A prefix match on infoHead's length ends the walk.
    return std::strncmp(digits, infoHead_, std::strlen(infoHead_)) != 0;
}

}  // namespace zentrik
