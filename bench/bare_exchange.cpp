// zentrik-bare-exchange LINK COMMANDS
//
// The limit beside the updater: it exchanges the same commands and replies
// with the same simulated adapter, through the plainest calls the system
// offers. COMMANDS holds one command a line, written as the adapter's
// --verbose prints them (bytes outside printable ASCII, and '\', as \xNN).
// For each one it drops the input, sends the command and "\r", reads the
// reply up to its prompt '>' and writes one progress line to stdout: the
// work the updater does per record, and no more.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bare_link.h"

namespace {

using namespace zentrik;

constexpr int kReplyTimeoutMs = 5000;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::string Unescaped(const std::string& line) {
    std::string bytes;
    for (size_t at = 0; at < line.size(); ++at) {
        if (line[at] == '\\' && at + 3 < line.size() && line[at + 1] == 'x' &&
            HexDigit(line[at + 2]) >= 0 && HexDigit(line[at + 3]) >= 0) {
            bytes.push_back(
                static_cast<char>(HexDigit(line[at + 2]) * 16 + HexDigit(line[at + 3])));
            at += 3;
        } else {
            bytes.push_back(line[at]);
        }
    }
    return bytes;
}

bool ReadCommands(const char* path, std::vector<std::string>& commands) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        commands.push_back(Unescaped(line) + "\r");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LINK COMMANDS\n", argv[0]);
        return 2;
    }
    const ParsedLink parsed = ParseConnectionString(argv[1]);
    std::vector<std::string> commands;
    if (parsed.syntax != LinkSyntax::kOk || !ReadCommands(argv[2], commands)) {
        std::fprintf(stderr, "%s: bad link or unreadable command file\n", argv[0]);
        return 2;
    }
    std::string error;
    bench::BareLink* link = bench::OpenBareLink(parsed.settings, error);
    if (link == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 3;
    }
    int done = 0;
    for (const std::string& command : commands) {
        bench::DropInput(*link);
        if (!bench::SendAll(*link, command.data(), static_cast<int>(command.size())) ||
            !bench::ReceiveThrough(*link, '>', kReplyTimeoutMs)) {
            break;
        }
        ++done;
        char line[64];
        int length =
            std::snprintf(line, sizeof line, "{\"type\":\"progress\",\"value\":%d}\n",
                          static_cast<int>(done * 100LL / static_cast<long long>(commands.size())));
        bench::WriteOutput(line, length);
    }
    bench::CloseBareLink(link);
    if (done != static_cast<int>(commands.size())) {
        std::fprintf(stderr, "%s: no reply to command %d\n", argv[0], done + 1);
        return 1;
    }
    return 0;
}
