/*
 * Finds Linux serial devices under a /dev-like folder. FindSerialEntries gathers the by-id
 * symbolic links sorted by name, then the ttyUSB, ttyACM and rfcomm nodes, each kind in number
 * order. ListSerialDevices turns these into text lines that show each link's target.
 * DescribeSerialDevices resolves the links, drops links that are dangling and devices a link
 * already reaches, and fills in USB facts by climbing sysfs. The roots are parameters, so
 * ListPorts and DescribePorts pass /dev and /sys.
 */
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

#include "devices/device_list.h"
#include "devices/port_list.h"

namespace zentrik::devices {
namespace {

// The order of these kinds is the order their groups appear in both lists.
const char* const kDevicePrefixes[] = {"ttyUSB", "ttyACM", "rfcomm"};

std::vector<std::string> EntryNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        // Skips '.', '..' and any hidden entry.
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
    // A bare prefix or more than nine digits gives -1, so number cannot overflow a long. For
    // example, "ttyUSB" and "ttyUSBx" give -1, and "ttyUSB12" gives 12.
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

// The path the link leads to, or empty with what it names in missing.
std::string Resolved(const std::string& path, std::string& missing) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    // realpath failed, so the link is dangling. readlink does not terminate its text, so the
    // returned length builds the string, and "?" stands for a path that cannot be read as a link.
    const ssize_t length = readlink(path.c_str(), resolved, sizeof resolved - 1);
    missing = length < 0 ? "?" : std::string(resolved, static_cast<size_t>(length));
    return std::string();
}

// The by-id links (sorted by name), then the devices of each kind in number order.
struct SerialEntries {
    std::vector<std::string> links;
    std::vector<std::string> devices;
};

SerialEntries FindSerialEntries(const std::string& devRoot) {
    SerialEntries found;
    const std::string byId = devRoot + "/serial/by-id";
    found.links = EntryNames(byId);
    // The bare names are sorted before the folder is prefixed, so the order is by name.
    std::sort(found.links.begin(), found.links.end());
    for (std::string& name : found.links) {
        name = byId + "/" + name;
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
        // Pairs sort by number first, so ttyUSB2 comes before ttyUSB10; a text sort would reverse
        // them.
        std::sort(devices.begin(), devices.end());
        for (const auto& device : devices) {
            found.devices.push_back(devRoot + "/" + device.second);
        }
    }
    return found;
}

std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The USB device above a tty in sysfs: the first folder up from
// class/tty/NAME/device that holds idVendor.
void ReadUsbFacts(const std::string& sysRoot, const std::string& device, PortInfo& port) {
    // The tty name is the last path part, for example ttyUSB0 from /dev/ttyUSB0; callers pass an
    // already resolved device path.
    const std::string name = device.substr(device.rfind('/') + 1);
    char resolved[PATH_MAX];
    if (realpath((sysRoot + "/class/tty/" + name + "/device").c_str(), resolved) == nullptr) {
        return;
    }
    char root[PATH_MAX];
    // The resolved sysRoot is the comparison bound, so a symlinked sysRoot still stops the climb.
    const std::string top = realpath(sysRoot.c_str(), root) != nullptr ? root : sysRoot;
    // Each step cuts the last path part, moving up one folder until the path is no longer than
    // top.
    for (std::string folder = resolved; folder.size() > top.size();
         folder = folder.substr(0, folder.rfind('/'))) {
        if (access((folder + "/idVendor").c_str(), R_OK) == 0) {
            port.vendorId = FirstLine(folder + "/idVendor");
            port.productId = FirstLine(folder + "/idProduct");
            port.serial = FirstLine(folder + "/serial");
            port.manufacturer = FirstLine(folder + "/manufacturer");
            port.product = FirstLine(folder + "/product");
            return;
        }
    }
}

}  // namespace

std::vector<std::string> ListSerialDevices(const std::string& devRoot) {
    const SerialEntries found = FindSerialEntries(devRoot);
    std::vector<std::string> lines;
    for (const std::string& link : found.links) {
        std::string missing;
        const std::string target = Resolved(link, missing);
        // A dangling link still gets a line, showing what it names followed by "(missing)".
        lines.push_back(link + " -> " + (target.empty() ? missing + " (missing)" : target));
    }
    lines.insert(lines.end(), found.devices.begin(), found.devices.end());
    return lines;
}

std::vector<PortInfo> DescribeSerialDevices(const std::string& devRoot,
                                            const std::string& sysRoot) {
    const SerialEntries found = FindSerialEntries(devRoot);
    std::vector<PortInfo> ports;
    std::vector<std::string> linked;
    for (const std::string& link : found.links) {
        std::string missing;
        PortInfo port;
        port.name = link;
        port.device = Resolved(link, missing);
        if (port.device.empty()) {
            continue;  // its adapter is gone
        }
        linked.push_back(port.device);
        ReadUsbFacts(sysRoot, port.device, port);
        ports.push_back(port);
    }
    for (const std::string& device : found.devices) {
        std::string missing;
        const std::string real = Resolved(device, missing);
        // The device path is resolved because links were stored by resolved target; this keeps the
        // match right even if the device path is itself a link.
        if (std::find(linked.begin(), linked.end(), real) != linked.end()) {
            continue;  // listed under its by-id name
        }
        PortInfo port;
        port.name = device;
        port.device = device;
        ReadUsbFacts(sysRoot, device, port);
        ports.push_back(port);
    }
    return ports;
}

std::vector<std::string> ListPorts() {
    return ListSerialDevices("/dev");
}

std::vector<PortInfo> DescribePorts() {
    return DescribeSerialDevices("/dev", "/sys");
}

}  // namespace zentrik::devices
