// Linux: a child process that a test talks to while it runs, reading its
// output line by line and sending it signals.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "child_process.h"

namespace zentrik::testing {

class RunningChild {
  public:
    // Starts program with args (no shell, stdin empty), in folder cwd when
    // it is not empty.
    RunningChild(const std::string& program, const std::vector<std::string>& args,
                 const std::string& cwd = std::string());
    // A child still running is killed.
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    bool Started() const { return pid_ > 0; }
    // The next whole stdout line without its '\n'; false at the end of the
    // output or when no line came within timeoutMs.
    bool ReadLine(std::string& line, int timeoutMs);
    // Waits until stderr holds text, at most timeoutMs.
    bool WaitForErr(const std::string& text, int timeoutMs);
    void Signal(int signalNumber);
    // Waits for the end, at most boundMs (then kills it); out holds what
    // ReadLine has not taken.
    ChildResult Wait(int boundMs = 60000);

  private:
    // Reads what is there, waiting at most timeoutMs; false when both
    // streams have ended.
    bool Pump(int timeoutMs);

    pid_t pid_ = -1;
    int fds_[2] = {-1, -1};  // stdout, stderr
    std::string out_;
    std::string err_;
    ChildResult result_;
    bool ended_ = false;
};

}  // namespace zentrik::testing
