// Texts the download procedures report; shared so every family words the
// same situation the same way.
#pragma once

namespace zentrik {

inline constexpr char kTextPowerOnAgain[] = "**Failed** Please power on the device again!\r\n";
inline constexpr char kTextModelMismatch[] =
    "**Failed** The upgrade file does not match the device model!\r\n";
inline constexpr char kTextFileInvalid[] = "**Failed** File is Invalid!\r\n";
inline constexpr char kTextFormatError[] = "**Failed** update file format error!\r\n";
inline constexpr char kTextSendingError[] = "**Failed** Sending error on %d line!\r\n";
inline constexpr char kTextDeviceConnectionOk[] = "Device connection ok!\r\n";

}  // namespace zentrik
