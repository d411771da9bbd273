#include <windows.h>

#include <cstdio>

#include "cli/port_list.h"

namespace zentrik::cli {

std::vector<std::string> ListPorts() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM\\", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return names;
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
            break;
        }
        data[dataSize < 256 ? dataSize : 256] = '\0';
        const int number = ComPortNumber(data);
        if (number > 0) {
            char name[16];
            std::snprintf(name, sizeof name, "COM%d", number);
            names.emplace_back(name);
        }
    }
    RegCloseKey(key);
    return names;
}

}  // namespace zentrik::cli
