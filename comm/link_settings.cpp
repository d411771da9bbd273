/*
 * Parses a connection string in two splits: first at '|' for the kind, then at ':' for the address
 * and the parameter. It fills in the settings of the named kind. For example, "com|COM3:115200"
 * splits into "com" and "COM3:115200", then into "COM3" and "115200", giving a serial link at
 * 115200.
 */
#include "comm/link_settings.h"

#include <vector>

#include "comm/decimal_text.h"

namespace zentrik {
namespace {

// Splits text at every separator, keeping empty pieces: "a|" gives "a" and
// "", the empty text one empty piece.
std::vector<std::string> SplitString(const std::string& text, char separator) {
    // n separators give n + 1 pieces, because whatever follows the last separator is always
    // pushed.
    std::vector<std::string> pieces;
    size_t position = 0;
    for (;;) {
        size_t found = text.find(separator, position);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(position));
            return pieces;
        }
        pieces.push_back(text.substr(position, found - position));
        position = found + 1;
    }
}

}  // namespace

ParsedLink ParseConnectionString(const std::string& text) {
    ParsedLink link;
    const std::vector<std::string> kind = SplitString(text, '|');
    // With no '|' there is only one piece, so the result stays kNoKind with every other field at
    // its default.
    if (kind.size() < 2) {
        return link;
    }
    if (kind[0] != "com" && kind[0] != "tcp") {
        link.syntax = LinkSyntax::kUnknownKind;
        return link;
    }
    link.kind = kind[0] == "com" ? LinkKind::kSerial : LinkKind::kTcp;
    const std::vector<std::string> address = SplitString(kind[1], ':');
    if (address.size() < 2) {
        link.syntax = LinkSyntax::kNoParameter;
        return link;
    }
    link.syntax = LinkSyntax::kOk;
    link.address = address[0];
    link.parameter = address[1];
    link.extraKindPiece = kind.size() > 2;
    link.extraAddressPiece = address.size() > 2;
    link.settings.kind = link.kind;
    // A parameter without leading digits reads as 0; nothing here rejects it.
    const int number = LeadingDecimal(link.parameter);
    if (link.kind == LinkKind::kSerial) {
        link.settings.serial = SerialSettings{link.address, number};
    } else {
        link.settings.tcp = TcpSettings{link.address, number};
    }
    return link;
}

}  // namespace zentrik
