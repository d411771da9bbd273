/*
 * Lists the serial devices under a device root, one output line per entry. First come the
 * serial/by-id links, sorted by name, each shown with the path it resolves to. Then, for each
 * prefix in kDevicePrefixes order, come the root's entries named by that prefix followed only by
 * digits, sorted by number. ListPorts applies this to /dev.
 */
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "cli/device_list.h"
#include "cli/port_list.h"

namespace zentrik::cli {
namespace {

// The order of this array sets the order of the device groups in the output.
const char* const kDevicePrefixes[] = {"ttyUSB", "ttyACM", "rfcomm"};

std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened, such as serial/by-id when no adapter is plugged in, gives an
    // empty list rather than an error.
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        // Skips ".", ".." and hidden names.
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

// The number after prefix when name is prefix followed by digits only, else -1.
long DeviceNumber(const std::string& name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    // Rejects a name without the prefix, the bare prefix, or more than nine digits; nine digits
    // always fit in a long. Example: "ttyUSB12" gives 12, while "ttyUSB" and "ttyUSB1a" give -1.
    if (name.compare(0, length, prefix) != 0 || name.size() == length || name.size() > length + 9) {
        return -1;
    }
    long number = 0;
    for (size_t i = length; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::string LinkTarget(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath resolves the whole chain of links, but it fails when the final target does not
    // exist.
    if (realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    // In that case the raw link text is shown and marked as missing, and "?" is shown when the
    // path is not a readable link. One byte is kept free because readlink adds no terminator.
    ssize_t length = readlink(path.c_str(), resolved, sizeof resolved - 1);
    if (length < 0) {
        return "?";
    }
    resolved[length] = '\0';
    return std::string(resolved) + " (missing)";
}

}  // namespace

std::vector<std::string> ListSerialDevices(const std::string& devRoot) {
    std::vector<std::string> lines;
    const std::string byId = devRoot + "/serial/by-id";
    std::vector<std::string> links = EntryNames(byId);
    // readdir returns names in no set order, so they are sorted to keep the output stable.
    std::sort(links.begin(), links.end());
    for (const std::string& name : links) {
        const std::string path = byId + "/" + name;
        lines.push_back(path + " -> " + LinkTarget(path));
    }

    const std::vector<std::string> entries = EntryNames(devRoot);
    for (const char* prefix : kDevicePrefixes) {
        std::vector<std::pair<long, std::string>> devices;
        for (const std::string& name : entries) {
            const long number = DeviceNumber(name, prefix);
            if (number >= 0) {
                devices.emplace_back(number, name);
            }
        }
        // The pairs sort by number first, so ttyUSB2 comes before ttyUSB10; sorting by name would
        // put them the other way round.
        std::sort(devices.begin(), devices.end());
        for (const auto& device : devices) {
            lines.push_back(devRoot + "/" + device.second);
        }
    }
    return lines;
}

std::vector<std::string> ListPorts() {
    return ListSerialDevices("/dev");
}

}  // namespace zentrik::cli
