// How a serial port name becomes the path of the device that is opened.
#pragma once

#include <cstddef>
#include <string>

namespace zentrik {

// The longest device path the serial transport opens, in characters.
constexpr size_t kDevicePathMax = 63;

// Windows: "COM1" to "COM256" (exactly, no leading zeros, upper case) become
// "\\.\COMn", which also reaches ports above COM9; any other name is used as it
// is. False when the path would be longer than kDevicePathMax: such a name is
// refused rather than cut, since a cut name could open another device.
bool ComDevicePath(const std::string& name, std::string& path);

// Elsewhere the name is the device path; the same length limit applies.
bool PlainDevicePath(const std::string& name, std::string& path);

}  // namespace zentrik
