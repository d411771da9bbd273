/*
 * Checks a FILE argument from the cheapest test to the costliest: empty, length, stat, regular
 * file, open. It returns the first reason that applies as one line of text, or an empty string
 * when every check passes.
 */
#include "cli/file_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/shown_text.h"

namespace zentrik::cli {
namespace {

constexpr size_t kLongestPath = 1023;

}  // namespace

std::string CheckInputFile(const std::string& path) {
    if (path.empty()) {
        return "FILE is empty";
    }
    if (path.size() > kLongestPath) {
        return "FILE's path is longer than 1023 characters";
    }
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) {
        return "cannot find FILE " + ShownText(path) + ": " + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return "FILE " + ShownText(path) + " is not a regular file";
    }
    // Opening and closing at once proves the file is readable without reading it; directories and
    // device nodes were already refused by the S_ISREG test.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "cannot read FILE " + ShownText(path) + ": " + std::strerror(errno);
    }
    std::fclose(file);
    return std::string();
}

}  // namespace zentrik::cli
