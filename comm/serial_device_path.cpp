#include "comm/serial_device_path.h"

namespace zentrik {
namespace {

// True for "COM" followed by 1..256 written without leading zeros.
bool IsNumberedComName(const std::string& name) {
    // Sizes 4 to 6 allow one to three digits, and a '0' after COM rules out leading zeros: "COM7"
    // passes, "COM007" fails.
    if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "COM") != 0 || name[3] == '0') {
        return false;
    }
    int number = 0;
    for (size_t at = 3; at < name.size(); ++at) {
        if (name[at] < '0' || name[at] > '9') {
            return false;
        }
        number = number * 10 + (name[at] - '0');
    }
    // Three digits cannot overflow; "COM999" reaches 999 and is refused.
    return number >= 1 && number <= 256;
}

}  // namespace

bool ComDevicePath(const std::string& name, std::string& path) {
    std::string candidate = IsNumberedComName(name) ? "\\\\.\\" + name : name;
    if (candidate.size() > kDevicePathMax) {
        return false;
    }
    path.swap(candidate);
    return true;
}

bool PlainDevicePath(const std::string& name, std::string& path) {
    if (name.size() > kDevicePathMax) {
        return false;
    }
    path = name;
    return true;
}

}  // namespace zentrik
