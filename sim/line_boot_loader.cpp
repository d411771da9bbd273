// The ELM-type boot loader (kinds 0..4): records come in pairs as "VTBL"
// commands; record A is answered "...", record B "OK" once the pair is
// taken. It does not echo.
#include <string>
#include <string_view>

#include "sim/record_checks.h"
#include "sim/simulated_adapter.h"

namespace zentrik::sim {

void SimulatedAdapter::HandleLineBootLoader() {
    const std::string_view command = command_;
    if (command == "VTUPDT03") {
        StartSession();
        Emit("OK\r>");
    } else if (command.substr(0, 4) == "VTBL") {
        HandleLineRecord(command.substr(4));
    } else if (command == "VTFL") {
        Emit("OK\r>");
        FinishLineDownload();
    } else {
        Emit("?\r>");
    }
}

void SimulatedAdapter::HandleLineRecord(std::string_view body) {
    if (IsClosingLineBody(body)) {
        expectSecond_ = false;
        Emit("OK\r>");
        return;
    }
    if (!LineBodyIsValid(body)) {
        Emit("RepPack\r>");
        return;
    }
    // A host that missed the "OK" sends record B again: the pair is taken
    // again and confirmed again.
    const int taken = records_.Count();
    if (!expectSecond_ && taken >= 2 && body == records_.At(taken - 1)) {
        const std::string first(records_.At(taken - 2));
        records_.Add(first);
        records_.Add(body);
        Emit("OK\r>");
        return;
    }
    // After a failed attempt the host starts the pair again from record A;
    // the same record again is that A, not a B. (A file with two equal
    // records in a row would need more than this; addresses keep them apart.)
    if (!expectSecond_ || body == firstRecord_) {
        firstRecord_.assign(body);
        expectSecond_ = true;
        Emit("...\r>");
        return;
    }
    records_.Add(firstRecord_);
    records_.Add(body);
    expectSecond_ = false;
    Emit("OK\r>");
}

// The new firmware starts at once; it names the version that the file's
// information record carries (unless told to keep its old one, as a unit
// whose update did not take).
void SimulatedAdapter::FinishLineDownload() {
    for (int i = 0; i < records_.Count() && !config_.keepsVersion; ++i) {
        std::string name = LineInfoVersionName(records_.At(i));
        size_t letter = name.find('V');
        if (letter != std::string::npos && letter + 1 < name.size()) {
            std::string version = name.substr(letter + 1);
            infoText_ = WithVersion(infoText_, version);
            versionText_ = WithVersion(versionText_, version);
        }
    }
    mode_ = Mode::Application;
    echo_ = config_.echo;
    expectSecond_ = false;
    ++completedUpdates_;
}

}  // namespace zentrik::sim
