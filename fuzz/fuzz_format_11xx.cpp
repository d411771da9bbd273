/*
 * Runs the 11xx parser on any fuzzer input and checks its result and file with CheckParse for the
 * 11xx family.
 */
#include <cstddef>
#include <cstdint>

#include "engine/firmware_parsers.h"
#include "fuzz/parser_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zentrik::FirmwareFile file;
    int result = zentrik::Format11xxParser(data, static_cast<int>(size), file);
    zentrik::CheckParse(result, zentrik::k11xxModelTooLong, file, zentrik::kFamily11xx);
    return 0;
}
