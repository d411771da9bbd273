#include "engine/firmware_parsers.h"

// Placeholder until the parsers land.
namespace zentrik {
int BlockFormatParser(const uint8_t*, int, FirmwareFile&) { return -1; }
int LineFormatParser(const uint8_t*, int, FirmwareFile&, const ProductLine&) { return -1; }
int Format11xxParser(const uint8_t*, int, FirmwareFile&) { return -1; }
const char* DescribeBlockFormatResult(int) { return ""; }
const char* DescribeLineFormatResult(int) { return ""; }
const char* Describe11xxFormatResult(int) { return ""; }
}  // namespace zentrik
