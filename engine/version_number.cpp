#include "engine/version_number.h"

#include <climits>
#include <cstring>

#include "engine/device_table.h"

namespace zentrik {
namespace {

bool Dropped(char c) {
    return c == '.' || c == '>';
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

// Reads the text as if '.' and '>' were gone and a final 'X' were xDigit,
// without copying it; an xDigit of '\0' keeps the 'X'. Like the standard
// text-to-integer conversion (leading blanks, a sign, then digits), but a
// number too large for int is held at the limit instead of overflowing.
int VersionNumber(const char* text, char xDigit) {
    if (text == nullptr) {
        return 0;
    }
    const char* last = nullptr;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!Dropped(*p)) {
            last = p;
        }
    }
    const char* p = text;
    auto next = [&]() -> char {
        while (*p != '\0' && Dropped(*p)) {
            ++p;
        }
        if (*p == '\0') {
            return '\0';
        }
        char c = (p == last && *p == 'X' && xDigit != '\0') ? xDigit : *p;
        ++p;
        return c;
    };
    char c = next();
    while (c != '\0' && IsSpace(c)) {
        c = next();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = next();
    }
    long long value = 0;
    for (; c >= '0' && c <= '9'; c = next()) {
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    }
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

bool LineFileVersion(const char* versionName, DeviceKind kind, int& version) {
    const char* v = std::strchr(versionName, 'V');
    if (v == nullptr) {
        return false;
    }
    version = VersionNumber(v + 1, VersionXDigit(kind));
    return true;
}

}  // namespace zentrik
