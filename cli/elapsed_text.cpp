/*
 * Drops leftover milliseconds and splits the seconds, with hours from 3600 s on: 3,725,400 ms
 * gives "1:02:05", 59,999 ms gives "00:59".
 */
#include "cli/elapsed_text.h"

#include <cstdio>

namespace zentrik::cli {

std::string ElapsedText(uint32_t ms) {
    const unsigned long seconds = ms / 1000;
    char text[24];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lu:%02lu:%02lu", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%02lu:%02lu", seconds / 60, seconds % 60);
    }
    return text;
}

}  // namespace zentrik::cli
