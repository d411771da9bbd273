// The links of the simulated adapters that tests/cli/with-adapter-sims
// started for a test (ZENTRIK_SIM_LINKS, separated by ';'), in order.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace zentrik::testing {

inline std::vector<std::string> SimLinks() {
    const char* value = std::getenv("ZENTRIK_SIM_LINKS");
    std::vector<std::string> links;
    std::istringstream text(value != nullptr ? value : "");
    std::string link;
    while (std::getline(text, link, ';')) {
        links.push_back(link);
    }
    return links;
}

}  // namespace zentrik::testing
