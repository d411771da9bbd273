#include "cli/file_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zentrik::cli {
namespace {

constexpr size_t kLongestPath = 1023;

// The path as it goes into a one-line reason: bytes a terminal would act on
// (a line end, an escape sequence) are shown as \xNN.
std::string Printable(const std::string& path) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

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
        return "cannot find FILE " + Printable(path) + ": " + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return "FILE " + Printable(path) + " is not a regular file";
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "cannot read FILE " + Printable(path) + ": " + std::strerror(errno);
    }
    std::fclose(file);
    return std::string();
}

}  // namespace zentrik::cli
