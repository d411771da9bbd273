// The command line's FILE check on any path text: a reason or nothing, never
// a crash. Paths are looked up, not written.
#include <cstdint>
#include <string>

#include "cli/file_check.h"
#include "fuzz/parser_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string reason = zentrik::cli::CheckInputFile(path);
    zentrik::Require(!path.empty() || !reason.empty());
    // One line, and nothing in it a terminal would act on.
    for (char c : reason) {
        zentrik::Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    return 0;
}
