// Linux: zentrik-adapter-sim as a child process serving one adapter on a pty
// or on TCP 127.0.0.1 until the object goes (SIGTERM; a pty adapter then
// removes its symlink).
#pragma once

#include <signal.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "running_child.h"

namespace zentrik::testing {

enum class Transport { kPty, kTcp };

class AdapterProgram {
  public:
    AdapterProgram(Transport transport, std::vector<std::string> args)
        : child_(ProgramPath("zentrik-adapter-sim"), WithTransport(transport, std::move(args))) {
        std::string where;
        if (!child_.ReadLine(where, 20000)) {
            return;
        }
        std::istringstream words(where);
        std::string kind, address, port;
        words >> kind >> address >> port;
        if (kind == "pty") {
            link_ = "com|" + address + ":115200";
        } else if (kind == "tcp") {
            link_ = "tcp|" + address + ":" + port;
        }
    }
    ~AdapterProgram() { Stop(); }
    AdapterProgram(const AdapterProgram&) = delete;
    AdapterProgram& operator=(const AdapterProgram&) = delete;

    // Ends the adapter; what it wrote to stderr (with --verbose, every
    // command it received, one a line).
    std::string Stop() {
        if (!stopped_) {
            stopped_ = true;
            child_.Signal(SIGTERM);
            err_ = child_.Wait(20000).err;
        }
        return err_;
    }

    // Empty when the adapter did not come up.
    const std::string& Link() const { return link_; }

  private:
    static std::vector<std::string> WithTransport(Transport transport,
                                                  std::vector<std::string> args) {
        args.insert(args.begin(), transport == Transport::kPty ? "--pty" : "--tcp");
        return args;
    }
    RunningChild child_;
    std::string link_;
    bool stopped_ = false;
    std::string err_;
};

}  // namespace zentrik::testing
