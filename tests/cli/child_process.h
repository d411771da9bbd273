// Runs one of the built programs as a child process and collects what it
// wrote, for tests that check a tool from the outside.
#pragma once

#include <string>
#include <vector>

namespace zentrik::testing {

struct ChildResult {
    int exitCode = -1;  // -1: did not end within the bound and was killed
    std::string out;
    std::string err;
};

// The path of a program built next to this test executable ("zentrik-fw"
// gives .../bin/zentrik-fw, or ...\bin\zentrik-fw.exe on Windows).
std::string ProgramPath(const char* name);

// Runs program with args (no shell, stdin empty) and waits for it, at most
// boundMs; a child still running then is killed.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     int boundMs = 60000);

}  // namespace zentrik::testing
