/*
 * Runs a built program as a child process on Windows and collects its output. It builds a quoted
 * command line, gives the child NUL as stdin and inheritable pipes as stdout and stderr, and
 * drains each pipe on its own thread. It waits up to the bound and then terminates the child.
 * ProgramPath appends ".exe" to a name beside the test executable.
 */
#include <windows.h>

#include <thread>

#include "child_process.h"

namespace zentrik::testing {
namespace {

// Quotes one argument the way the C runtime splits a command line again.
void AppendQuoted(std::string& line, const std::string& arg) {
    line += '"';
    int backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line.append(static_cast<size_t>(backslashes * 2 + 1), '\\');
        } else {
            line.append(static_cast<size_t>(backslashes), '\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(static_cast<size_t>(backslashes * 2), '\\');
    line += '"';
}

void Drain(HANDLE pipe, std::string* sink) {
    char buffer[4096];
    DWORD got = 0;
    // ReadFile fails or reads 0 bytes once the child and every write handle are gone, which ends
    // the loop.
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        sink->append(buffer, got);
    }
}

}  // namespace

std::string ProgramPath(const char* name) {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path(self, length);
    return path.substr(0, path.find_last_of("\\/") + 1) + name + ".exe";
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     int boundMs) {
    ChildResult result;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) ||
        !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        return result;
    }
    // The read ends must not be inherited, or the child would hold them open.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);

    std::string line;
    AppendQuoted(line, program);
    for (const std::string& arg : args) {
        line += ' ';
        AppendQuoted(line, arg);
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // The parent closes its write ends so that Drain reaches the end once the child exits.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (nul != INVALID_HANDLE_VALUE) {
        CloseHandle(nul);
    }
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        result.err = "cannot start " + program;
        return result;
    }
    // Draining starts before the wait, so a child filling a pipe buffer cannot block until the
    // bound runs out.
    std::thread errReader(Drain, errRead, &result.err);
    std::thread outReader(Drain, outRead, &result.out);
    bool killed = false;
    // A child still running at the bound is terminated and waited for, and its exit code is
    // reported as -1.
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(boundMs)) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        killed = true;
    }
    outReader.join();
    errReader.join();
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = killed ? -1 : static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
}

}  // namespace zentrik::testing
