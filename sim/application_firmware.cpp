// The application firmware every model runs: ELM327-style answers ending in
// "\r\r>", identification, the ELM327 version adjustment, and the commands
// that hand over to the family's boot loader.
#include <string_view>

#include "sim/simulated_adapter.h"

namespace zentrik::sim {
namespace {

bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// The version after head in command, as in "VTVADJ v2.2": digits and dots only.
bool TakeVersion(std::string_view command, std::string_view head, std::string_view& version) {
    if (!StartsWith(command, head)) {
        return false;
    }
    version = command.substr(head.size());
    if (version.empty() || version.size() > 8) {
        return false;
    }
    for (char c : version) {
        if (!((c >= '0' && c <= '9') || c == '.')) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SimulatedAdapter::AppReply(std::string_view text) {
    Emit(text);
    Emit("\r\r>");
}

void SimulatedAdapter::HandleApplication() {
    const std::string_view command = command_;
    std::string_view version;
    if (command.empty()) {
        Emit(">");
    } else if (command == "ATE1" || command == "ATE0") {
        echo_ = command == "ATE1";
        AppReply("OK");
    } else if (command == "ATZ") {
        echo_ = config_.echo;
        Emit("\r\rELM327 v");
        AppReply(elmVersion_);
    } else if (command == "ATI") {
        Emit("ELM327 v");
        AppReply(elmVersion_);
    } else if (command == "VTI") {
        AppReply(infoText_);
    } else if (command == "VTVERS") {
        AppReply(versionText_);
    } else if (command == "VTPROI") {
        AppReply(config_.productText);
    } else if (TakeVersion(command, "VTVADJ v", version)) {
        elmVersion_.assign(version);
        Emit("ELM327 v");
        AppReply(elmVersion_);
    } else if (TakeVersion(command, "VT ZEZ_ATI ELM327 v", version)) {
        elmVersion_.assign(version);
        AppReply("OK");
    } else if (family_ == Family::Line && command == "VTUPDT03") {
        AppReply("OK");
        mode_ = Mode::BootLoader;
        StartSession();
    } else if (family_ == Family::Block33x && command == DownloadRequest(config_.kind)) {
        AppReply("OK");
        mode_ = Mode::Download;
        StartSession();
    } else if (family_ == Family::Line11xx && StartsWith(command, "VTDL")) {
        // The first line hands over to the boot loader, which takes it.
        mode_ = Mode::BootLoader;
        HandleLine11xx(command.substr(4));
    } else {
        AppReply("?");
    }
}

}  // namespace zentrik::sim
