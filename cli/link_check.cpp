#include "cli/link_check.h"

#include "comm/link_settings.h"

namespace zentrik::cli {
namespace {

LinkCheck Refused(bool byEngine, const std::string& reason) {
    LinkCheck check;
    check.engineRefuses = byEngine;
    check.reason = reason;
    return check;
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

LinkCheck CheckLink(const std::string& text) {
    const char kShape[] = "LINK must be com|NAME:BAUD or tcp|IP:PORT";
    const ParsedLink link = ParseConnectionString(text);
    const bool serial = link.kind == LinkKind::kSerial;
    switch (link.syntax) {
        case LinkSyntax::kNoKind:
            return Refused(true, kShape);
        case LinkSyntax::kUnknownKind:
            return Refused(true, std::string(kShape) + " (the kind is 'com' or 'tcp', lower case)");
        case LinkSyntax::kNoParameter:
            return Refused(true, serial ? "LINK lacks ':BAUD' after the device name"
                                        : "LINK lacks ':PORT' after the IP address");
        case LinkSyntax::kOk:
            break;
    }
    // The engine ignores what follows a second separator; a device name with
    // ':' in it would be cut there, so neither is let through.
    if (link.extraKindPiece) {
        return Refused(false, "LINK has more than one '|'");
    }
    if (link.extraAddressPiece) {
        return Refused(false,
                       serial ? "LINK has more than one ':' (a device name must not contain ':')"
                              : "LINK has more than one ':'");
    }
    if (link.address.empty()) {
        return Refused(false,
                       serial ? "LINK has an empty device name" : "LINK has an empty IP address");
    }
    // The engine reads the number's leading digits; here the whole text must be one.
    if (serial && !IsNumberUpTo(link.parameter, 2147483647LL)) {
        return Refused(false, "LINK's BAUD must be a decimal number from 1 to 2147483647");
    }
    if (!serial && !IsNumberUpTo(link.parameter, 65535)) {
        return Refused(false, "LINK's PORT must be a decimal number from 1 to 65535");
    }
    LinkCheck check;
    check.ok = true;
    return check;
}

}  // namespace zentrik::cli
