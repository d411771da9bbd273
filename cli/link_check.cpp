#include "cli/link_check.h"

namespace zentrik::cli {
namespace {

CheckedLink Refused(CheckedLink link, bool byEngine, const std::string& reason) {
    link.engineRefuses = byEngine;
    link.reason = reason;
    return link;
}

// Decimal digits only, with a value from 1 to max; false otherwise.
bool IsNumberUpTo(const std::string& text, long long max) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= max;
}

}  // namespace

CheckedLink CheckLink(const std::string& text) {
    const char kShape[] = "LINK must be com|NAME:BAUD or tcp|IP:PORT";
    CheckedLink checked;
    checked.text = text;
    checked.parsed = ParseConnectionString(text);
    const ParsedLink& link = checked.parsed;
    const bool serial = checked.Serial();
    switch (link.syntax) {
        case LinkSyntax::kNoKind:
            return Refused(checked, true, kShape);
        case LinkSyntax::kUnknownKind:
            return Refused(checked, true,
                           std::string(kShape) + " (the kind is 'com' or 'tcp', lower case)");
        case LinkSyntax::kNoParameter:
            return Refused(checked, true,
                           serial ? "LINK lacks ':BAUD' after the device name"
                                  : "LINK lacks ':PORT' after the IP address");
        case LinkSyntax::kOk:
            break;
    }
    // The engine ignores what follows a second separator; a device name with
    // ':' in it would be cut there, so neither is let through.
    if (link.extraKindPiece) {
        return Refused(checked, false, "LINK has more than one '|'");
    }
    if (link.extraAddressPiece) {
        return Refused(checked, false,
                       serial ? "LINK has more than one ':' (a device name must not contain ':')"
                              : "LINK has more than one ':'");
    }
    if (link.address.empty()) {
        return Refused(checked, false,
                       serial ? "LINK has an empty device name" : "LINK has an empty IP address");
    }
    // The engine reads the number's leading digits; here the whole text must be one.
    if (serial && !IsNumberUpTo(link.parameter, 2147483647LL)) {
        return Refused(checked, false, "LINK's BAUD must be a decimal number from 1 to 2147483647");
    }
    if (!serial && !IsNumberUpTo(link.parameter, 65535)) {
        return Refused(checked, false, "LINK's PORT must be a decimal number from 1 to 65535");
    }
    checked.ok = true;
    return checked;
}

}  // namespace zentrik::cli
