/*
 * Runs the block-format parser on any fuzzer input and checks its result and file against the 33x
 * family's rules.
 */
#include <cstddef>
#include <cstdint>

#include "engine/firmware_parsers.h"
#include "fuzz/parser_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zentrik::FirmwareFile file;
    int result = zentrik::BlockFormatParser(data, static_cast<int>(size), file);
    zentrik::CheckParse(result, zentrik::kBlockInfoTexts, file, zentrik::kFamily33x);
    return 0;
}
