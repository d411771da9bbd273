// Connection strings and the settings they name. A connection string is
// "com|NAME:BAUD" (a serial port and its line speed) or "tcp|IP:PORT" (an
// adapter's TCP server): split at every '|' and then at every ':' of the
// second piece, keeping empty pieces. The kind is "com" or "tcp" exactly;
// pieces after the second at either level are ignored.
#pragma once

#include <string>

namespace zentrik {

struct SerialSettings {
    std::string device;  // COM name on Windows, device path elsewhere
    int baudRate = 0;
};

struct TcpSettings {
    std::string address;  // IPv4 address text
    int port = 0;
};

enum class LinkKind { kSerial, kTcp };

struct LinkSettings {
    LinkKind kind = LinkKind::kSerial;
    SerialSettings serial;  // for kSerial
    TcpSettings tcp;        // for kTcp
};

enum class LinkSyntax {
    kOk,
    kNoKind,       // no '|'
    kUnknownKind,  // the kind is neither "com" nor "tcp"
    kNoParameter,  // no ':' after the name or address
};

struct ParsedLink {
    LinkSyntax syntax = LinkSyntax::kNoKind;
    // Known for kNoParameter and kOk; the rest only for kOk.
    LinkKind kind = LinkKind::kSerial;
    // The address and parameter pieces as written, and their reading: the
    // parameter's leading decimal number (as atoi reads it, capped to int).
    std::string address;
    std::string parameter;
    LinkSettings settings;
    // Ignored pieces: a third '|' piece, a third ':' piece.
    bool extraKindPiece = false;
    bool extraAddressPiece = false;
};

ParsedLink ParseConnectionString(const std::string& text);

}  // namespace zentrik
