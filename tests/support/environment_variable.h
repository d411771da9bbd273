// The tests that a wrapper script starts read what it set up (a link, a
// model, a log path) from environment variables.
#pragma once

#include <cstdlib>
#include <string>

namespace zentrik {
namespace testing {

// The variable's value, or an empty text when it is not set.
inline std::string EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace testing
}  // namespace zentrik
