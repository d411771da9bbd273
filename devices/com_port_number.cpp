/*
 * Parses registry serial-map data such as "COM3" or "COM +12" into the port number, or 0 when the
 * text is not that form.
 */
#include <cctype>
#include <cstring>

#include "devices/port_list.h"

namespace zentrik::devices {

int ComPortNumber(const char* data) {
    if (std::strncmp(data, "COM", 3) != 0) {
        return 0;
    }
    const char* p = data + 3;
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
        return 0;
    }
    // Anything above 256 is refused, so counting stops there: no overflow
    // however many digits follow.
    int number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        // Past 256, later digits are still stepped over but no longer added. For example,
        // "COM2570" stops at 257 and is refused.
        if (number <= 256) {
            number = number * 10 + (*p - '0');
        }
    }
    if (negative || number < 1 || number > 256) {
        return 0;
    }
    return number;
}

}  // namespace zentrik::devices
