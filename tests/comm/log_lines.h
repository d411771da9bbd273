// Reading traffic log files back in tests.
#pragma once

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace zentrik {
namespace testing {

// The file's lines, read in text mode (so a Windows line end is one '\n').
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// True when line starts with "[time:YYYY-MM-DD hh:mm:ss.mmm]".
inline bool HasTimeStamp(const std::string& line) {
    const std::string shape = "[time:dddd-dd-dd dd:dd:dd.ddd]";
    if (line.size() < shape.size()) {
        return false;
    }
    for (size_t at = 0; at < shape.size(); ++at) {
        bool digit = std::isdigit(static_cast<unsigned char>(line[at])) != 0;
        if (shape[at] == 'd' ? !digit : line[at] != shape[at]) {
            return false;
        }
    }
    return true;
}

// The part of each line after its time stamp; lines without one stay whole.
inline std::vector<std::string> WithoutTimeStamps(const std::vector<std::string>& lines) {
    std::vector<std::string> rest;
    for (const std::string& line : lines) {
        rest.push_back(HasTimeStamp(line) ? line.substr(30) : line);
    }
    return rest;
}

}  // namespace testing
}  // namespace zentrik
