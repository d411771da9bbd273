/*
 * Turns what is known of a firmware file or a port into the one line the station shows for it, and
 * says whether the file can be sent.
 */
#include "ui/station/station_facts.h"

namespace zentrik::ui {

// Refusals come first: no family, then no model this station updates; text is filled on every
// path.
bool DescribeFirmware(const FirmwareFacts& facts, std::string& text) {
    if (facts.family == kFamilyNone) {
        text = "**Failed** File is Invalid! No firmware format of these adapters takes this file.";
        return false;
    }
    const std::string model = facts.file.fileModelName;
    if (facts.kind == kKindNone) {
        text = "**Failed** The file is for model \"" + model +
               "\", which this station does not "
               "update.";
        return false;
    }
    text = "Model: " + model + "      Version: ";
    if (facts.hasVersion) {
        text += std::to_string(facts.version);
        // The name follows the number only when it is not empty: version 7 named 1.2 reads "7
        // (1.2)".
        if (facts.file.fileVersionName[0] != '\0') {
            text += std::string(" (") + facts.file.fileVersionName + ")";
        }
    } else {
        text += "none named (the adapter's model is checked after the update)";
    }
    text += "      Records: " + std::to_string(facts.file.recordCount) + "      " +
            FamilyName(facts.family);
    return true;
}

std::string UsbText(const devices::PortInfo& port) {
    std::string text = port.product;
    // The ids stand in only when there is no product name.
    if (text.empty() && !port.vendorId.empty()) {
        text = "USB " + port.vendorId + ":" + port.productId;
    }
    if (!port.serial.empty()) {
        // The serial joins with a comma, or begins the text when nothing else is known.
        text += (text.empty() ? "serial " : ", serial ") + port.serial;
    }
    return text;
}

}  // namespace zentrik::ui
