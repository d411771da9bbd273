/*
 * Reads a text's leading decimal integer the way atoi does, but saturating at the int limits
 * instead of wrapping.
 */
#include "comm/decimal_text.h"

#include <climits>

namespace zentrik {

int LeadingDecimal(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Accumulate in a wider type and stop growing once past the int range.
    long long value = 0;
    // The magnitude of INT_MIN is one more than INT_MAX. So "-2147483649" caps at 2147483648 and
    // comes back as INT_MIN, while "99999999999" gives INT_MAX.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > limit) {
            value = limit;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace zentrik
