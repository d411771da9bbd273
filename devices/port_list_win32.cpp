/*
 * Lists Windows COM ports from the registry's SERIALCOMM device map. For DescribePorts, each port
 * is matched by its PortName value to a present Plug and Play device of the Ports class. The USB
 * vendor, product and serial come from that device's instance ID, along with its manufacturer and
 * friendly name. DescribePorts opens the device information list once, shares it across every
 * ReadUsbFacts call and destroys it at the end.
 */
#include <windows.h>
// After windows.h.
#include <devguid.h>
#include <setupapi.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "devices/port_list.h"

namespace zentrik::devices {
namespace {

// (driver's device name, "COMn") of the registry's serial device map, in its order.
std::vector<std::pair<std::string, std::string>> SerialDeviceMap() {
    std::vector<std::pair<std::string, std::string>> ports;
    HKEY key = nullptr;
    // A missing or unreadable key yields an empty list.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM\\", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return ports;
    }
    for (DWORD index = 0;; ++index) {
        char valueName[256];
        // One byte more than the size handed over, so data that fills all
        // 256 bytes still reads as terminated text.
        char data[257] = {};
        DWORD nameSize = sizeof valueName;
        DWORD dataSize = 256;
        if (RegEnumValueA(key, index, valueName, &nameSize, nullptr, nullptr,
                          reinterpret_cast<BYTE*>(data), &dataSize) != ERROR_SUCCESS) {
            // Any failure, including ERROR_NO_MORE_ITEMS past the last value, ends the walk.
            break;
        }
        // dataSize is the byte count read, which may include the string's terminator; capping it
        // at 256 keeps the index inside data.
        data[dataSize < 256 ? dataSize : 256] = '\0';
        // The name is rebuilt from the parsed number, so "COM 07" lists as COM7, and data that
        // does not parse is skipped.
        const int number = ComPortNumber(data);
        if (number > 0) {
            char name[16];
            std::snprintf(name, sizeof name, "COM%d", number);
            // After the call, nameSize holds the name's length without its terminator.
            ports.emplace_back(std::string(valueName, nameSize), name);
        }
    }
    RegCloseKey(key);
    return ports;
}

std::string DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
    // One byte is withheld from the size passed, so the zeroed buffer stays terminated. A property
    // that cannot be read gives an empty string.
    char text[256] = {};
    if (!SetupDiGetDeviceRegistryPropertyA(devices, &device, property, nullptr,
                                           reinterpret_cast<BYTE*>(text), sizeof text - 1,
                                           nullptr)) {
        return std::string();
    }
    return text;
}

// The text after key ("VID_") in id up to the next '&' or '\'.
std::string IdPart(const std::string& id, const char* key) {
    const size_t start = id.find(key);
    if (start == std::string::npos) {
        return std::string();
    }
    const size_t from = start + std::strlen(key);
    // With no '&' or '\' after the key, find_first_of returns npos and substr takes the rest of
    // id. For example, "USB\VID_0403&PID_6001\A1" gives "0403" for "VID_".
    return id.substr(from, id.find_first_of("&\\", from) - from);
}

// What Plug and Play knows of the USB device behind port.name.
void ReadUsbFacts(HDEVINFO devices, PortInfo& port) {
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        // Devices whose device key cannot be opened are passed over.
        if (key == INVALID_HANDLE_VALUE) {
            continue;
        }
        char portName[32] = {};
        DWORD size = sizeof portName - 1;
        const bool named =
            RegQueryValueExA(key, "PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(portName),
                             &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        // Only the first device whose PortName equals port.name, such as "COM3", is used; its
        // facts end the search.
        if (!named || port.name != portName) {
            continue;
        }
        char instance[512] = {};
        if (SetupDiGetDeviceInstanceIdA(devices, &device, instance, sizeof instance, nullptr)) {
            const std::string id = instance;
            // VID, PID and serial come only from USB or FTDIBUS instance IDs; manufacturer and
            // friendly name are read for any matching device.
            if (id.compare(0, 4, "USB\\") == 0 || id.compare(0, 7, "FTDIBUS") == 0) {
                port.vendorId = IdPart(id, "VID_");
                port.productId = IdPart(id, "PID_");
                // The last part is the serial number unless Windows made it
                // up ('&' in it: the device has none).
                const std::string last = id.substr(id.rfind('\\') + 1);
                if (last.find('&') == std::string::npos) {
                    port.serial = last;
                }
            }
        }
        port.manufacturer = DeviceProperty(devices, device, SPDRP_MFG);
        port.product = DeviceProperty(devices, device, SPDRP_FRIENDLYNAME);
        return;
    }
}

}  // namespace

std::vector<std::string> ListPorts() {
    std::vector<std::string> names;
    for (const auto& port : SerialDeviceMap()) {
        names.push_back(port.second);
    }
    return names;
}

std::vector<PortInfo> DescribePorts() {
    std::vector<PortInfo> ports;
    HDEVINFO devices = SetupDiGetClassDevsA(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    for (const auto& entry : SerialDeviceMap()) {
        PortInfo port;
        port.name = entry.second;
        port.device = entry.first;
        // Without the device list, ports are still listed with only their name and device.
        if (devices != INVALID_HANDLE_VALUE) {
            ReadUsbFacts(devices, port);
        }
        ports.push_back(port);
    }
    if (devices != INVALID_HANDLE_VALUE) {
        SetupDiDestroyDeviceInfoList(devices);
    }
    return ports;
}

}  // namespace zentrik::devices
