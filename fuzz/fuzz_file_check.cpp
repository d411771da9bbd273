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
    zentrik::Require(reason.find('\n') == std::string::npos);
    return 0;
}
