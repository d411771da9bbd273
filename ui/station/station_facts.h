// The station's one-line descriptions: what a firmware file says of itself
// (shown before anything starts) and what the system knows of a port's USB
// adapter.
#pragma once

#include <string>

#include "devices/port_list.h"
#include "engine/firmware_facts.h"

namespace zentrik::ui {

// The file's model, version, records and download, or why the station
// cannot send it. True when it can.
bool DescribeFirmware(const FirmwareFacts& facts, std::string& text);

// "FT232R USB UART, serial A50285BI", the USB ids when nothing better is
// known, or "" for a port that is no USB device.
std::string UsbText(const devices::PortInfo& port);

}  // namespace zentrik::ui
