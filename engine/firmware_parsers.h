// The three firmware file formats. Each parser walks the buffer in place and
// either accepts it (1, file filled in) or says it is not its format (< 0).
#pragma once

#include <cstdint>

#include "engine/device_table.h"
#include "engine/firmware_file.h"

namespace zentrik {

int BlockFormatParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file);
int LineFormatParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file,
                     const ProductLine& line = MainProductLine());
int Format11xxParser(const uint8_t* firmware, int firmwareSize, FirmwareFile& file);

// Why a parser refused a file, in plain words, for each negative result.
const char* DescribeBlockFormatResult(int result);
const char* DescribeLineFormatResult(int result);
const char* Describe11xxFormatResult(int result);

}  // namespace zentrik
