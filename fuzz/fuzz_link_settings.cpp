// Connection strings as the engine reads them, and the command line's
// stricter LINK check on the same text.
#include <cstdint>
#include <string>

#include "cli/link_check.h"
#include "comm/link_settings.h"
#include "fuzz/parser_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const zentrik::ParsedLink parsed = zentrik::ParseConnectionString(text);
    if (parsed.syntax == zentrik::LinkSyntax::kOk) {
        zentrik::Require(parsed.address.size() < size && parsed.parameter.size() < size);
    }
    const zentrik::cli::CheckedLink check = zentrik::cli::CheckLink(text);
    // What the command line lets through, the engine reads.
    zentrik::Require(!check.ok || parsed.syntax == zentrik::LinkSyntax::kOk);
    zentrik::Require(check.ok || !check.reason.empty());
    for (char c : check.reason) {
        zentrik::Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    if (check.ok && parsed.settings.kind == zentrik::LinkKind::kTcp) {
        zentrik::Require(parsed.settings.tcp.port >= 1 && parsed.settings.tcp.port <= 65535);
    }
    if (check.ok && parsed.settings.kind == zentrik::LinkKind::kSerial) {
        zentrik::Require(parsed.settings.serial.baudRate >= 1);
    }
    return 0;
}
