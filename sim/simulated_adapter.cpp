// The core of the simulated adapter: command framing, the output timeline,
// timers, faults and the dispatch to the firmware that runs.
#include "sim/simulated_adapter.h"

#include <algorithm>
#include <cstring>

#include "comm/runtime.h"

namespace zentrik::sim {
namespace {

// Longer than any command the engine sends (an 11xx line: 4 + 4096 + 1).
constexpr size_t kMaxCommand = 8192;
// Means nothing to the engine and ends its wait at once.
constexpr char kGarbage[] = "\xA5\x5A\xC3\xF0\r>";

// kAnyRate on either side matches any speed.
bool RatesMatch(int host, int adapter) {
    return host == kAnyRate || adapter == kAnyRate || host == adapter;
}

// What a byte sent at one speed looks like when read at another: never a
// line end, a prompt or a letter.
char Mangle(char c) {
    // Setting the top bit keeps every mangled byte out of the ASCII range.
    return static_cast<char>((static_cast<uint8_t>(c) ^ 0x5A) | 0x80);
}

bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// Whether due has come by now (wrap-safe).
bool IsDue(uint32_t due, uint32_t now) {
    return TimeLeftMs(due, 0, now) <= 0;
}

}  // namespace

// echo, speed and texts are working copies; FinishRestart puts echo and speed back from config_.
SimulatedAdapter::SimulatedAdapter(AdapterConfig config)
    : config_(std::move(config)),
      family_(FamilyOfKind(config_.kind)),
      faults_(config_.faults),
      mode_(config_.state == StartState::Application ? Mode::Application : Mode::BootLoader),
      echo_(config_.echo),
      adapterRate_(config_.baudRate),
      elmVersion_(config_.elmVersion),
      infoText_(config_.infoText),
      versionText_(config_.versionText) {}

void SimulatedAdapter::Receive(const uint8_t* data, int count, uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Events due before this data arrived run first. A null data pointer only advances the clock.
    Advance(now);
    if (data == nullptr) {
        return;
    }
    now_ = now;
    for (int i = 0; i < count && !dropRequested_; ++i) {
        // The restart may have ended by now, so the state is checked again after advancing. Bytes
        // that arrive while it is still restarting are lost.
        if (mode_ == Mode::Restarting) {
            Advance(now);
            now_ = now;
            if (mode_ == Mode::Restarting) {
                break;  // nobody listens while the firmware starts
            }
        }
        // When the speeds differ, the byte is counted and any partial line is dropped.
        if (!RatesMatch(hostRate_, adapterRate_)) {
            line_.clear();
            ++ignoredBytes_;
            continue;
        }
        char c = static_cast<char>(data[i]);
        if (c == '\r') {
            command_.swap(line_);
            line_.clear();
            // A line that went over kMaxCommand is answered with "?" and is never run.
            if (lineTooLong_) {
                lineTooLong_ = false;
                Emit(mode_ == Mode::Application ? "?\r\r>" : "?\r>");
            } else {
                HandleCommand();
            }
            // The replies to later bytes of this call are stamped with their arrival time again.
            now_ = now;
        } else if (c == '\n' || c == '\0') {
            continue;
        } else if (line_.size() < kMaxCommand) {
            line_.push_back(c);
        } else {
            lineTooLong_ = true;
        }
    }
}

int SimulatedAdapter::TakeOutput(uint8_t* out, int capacity, uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    Advance(now);
    size_t available = ready_.size() - readyHead_;
    size_t taken =
        capacity > 0 && out != nullptr ? std::min(available, static_cast<size_t>(capacity)) : 0;
    std::memcpy(out, ready_.data() + readyHead_, taken);
    readyHead_ += taken;
    if (readyHead_ == ready_.size()) {
        ready_.clear();
        readyHead_ = 0;
    }
    return static_cast<int>(taken);
}

int SimulatedAdapter::PendingOutput(uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    Advance(now);
    return static_cast<int>(ready_.size() - readyHead_);
}

void SimulatedAdapter::DiscardOutput(uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    Advance(now);
    ready_.clear();
    readyHead_ = 0;
}

int SimulatedAdapter::MsUntilNextEvent(uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    Advance(now);
    int best = -1;
    auto consider = [&](bool armed, uint32_t due) {
        if (armed) {
            // Advance has already run everything due, so the remaining events are in the future; a
            // minimum of 1 keeps a caller from waiting 0 ms. With output due in 30 ms and a
            // restart in 200 ms, the result is 30.
            int left = std::max(1, static_cast<int>(TimeLeftMs(due, 0, now)));
            best = best < 0 ? left : std::min(best, left);
        }
    };
    consider(!pending_.empty(), pending_.empty() ? 0 : pending_.front().due);
    consider(idleArmed_, idleDue_);
    consider(restartArmed_, restartDue_);
    return best;
}

void SimulatedAdapter::SetLineRate(int rate, uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    Advance(now);
    now_ = now;
    // A negative rate changes nothing, but it still gives a waiting speed change the chance to
    // finish.
    if (rate >= 0) {
        hostRate_ = rate;
    }
    CheckAwaitedRate();
}

bool SimulatedAdapter::AwaitsLineRate() {
    std::lock_guard<std::mutex> lock(mutex_);
    return awaitedRate_ != 0;
}

bool SimulatedAdapter::TakeDropRequest() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The request is reported once and then cleared.
    bool requested = dropRequested_;
    dropRequested_ = false;
    return requested;
}

void SimulatedAdapter::ResetLink() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the line and the output are cleared; mode, timers and accepted records stay.
    line_.clear();
    lineTooLong_ = false;
    pending_.clear();
    ready_.clear();
    readyHead_ = 0;
    dropRequested_ = false;
}

void SimulatedAdapter::AddFault(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(fault);
}

void SimulatedAdapter::SetCommandObserver(CommandObserver observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

std::vector<std::string> SimulatedAdapter::Commands() {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_.Copy();
}

std::vector<std::string> SimulatedAdapter::AcceptedRecords() {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.Copy();
}

int SimulatedAdapter::CompletedUpdates() {
    std::lock_guard<std::mutex> lock(mutex_);
    return completedUpdates_;
}

SimulatedAdapter::Mode SimulatedAdapter::CurrentMode() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_;
}

std::string SimulatedAdapter::ElmVersion() {
    std::lock_guard<std::mutex> lock(mutex_);
    return elmVersion_;
}

std::string SimulatedAdapter::VersionText() {
    std::lock_guard<std::mutex> lock(mutex_);
    return versionText_;
}

int SimulatedAdapter::AdapterRate() {
    std::lock_guard<std::mutex> lock(mutex_);
    return adapterRate_;
}

int SimulatedAdapter::IgnoredBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ignoredBytes_;
}

bool SimulatedAdapter::FirstFaultTime(uint32_t& when) {
    std::lock_guard<std::mutex> lock(mutex_);
    when = firstFaultMs_;
    return faultFired_;
}

// Runs everything that has come due by now, earliest first; what it sends
// is stamped with the time it was due.
void SimulatedAdapter::Advance(uint32_t now) {
    // Each pass runs the earliest due event, so a chain of events follows their due order. On
    // equal times, output comes first, then idle, then restart. For example, with output due at
    // 100, a restart due at 90 and now at 120, the restart runs at 90 before the output is
    // released at 100.
    enum Event { kNone, kOutput, kIdle, kRestart };
    for (;;) {
        Event next = kNone;
        uint32_t when = 0;
        auto consider = [&](bool armed, uint32_t due, Event event) {
            if (armed && IsDue(due, now) && (next == kNone || TimeLeftMs(due, 0, when) < 0)) {
                next = event;
                when = due;
            }
        };
        consider(!pending_.empty(), pending_.empty() ? 0 : pending_.front().due, kOutput);
        consider(idleArmed_, idleDue_, kIdle);
        consider(restartArmed_, restartDue_, kRestart);
        if (next == kNone) {
            return;
        }
        // Anything sent by the event is stamped with its due time, not with now.
        now_ = when;
        switch (next) {
            case kOutput:
                Release(pending_.front().bytes, pending_.front().rate);
                pending_.pop_front();
                break;
            case kIdle:
                idleArmed_ = false;
                // When the idle timer expires, the firmware restarts for restartMs11xx.
                BeginRestart(config_.restartMs11xx);
                break;
            case kRestart:
                restartArmed_ = false;
                FinishRestart();
                break;
            case kNone:
                break;
        }
    }
}

void SimulatedAdapter::HandleCommand() {
    if (config_.logCommands) {
        commands_.Add(command_);
    }
    if (observer_) {
        observer_(command_);
    }
    // The handlers may arm the idle timer again.
    idleArmed_ = false;
    // Computed before dispatch because the handlers may change mode_.
    const bool line11xx =
        family_ == Family::Line11xx && mode_ != Mode::Download && StartsWith(command_, "VTDL");
    if (!ApplyFault(RecordIndex())) {
        switch (mode_) {
            case Mode::Application:
                HandleApplication();
                break;
            case Mode::BootLoader:
                if (family_ == Family::Line) {
                    HandleLineBootLoader();
                } else if (family_ == Family::Block33x) {
                    HandleBlockBootLoader();
                } else if (family_ == Family::Line11xx) {
                    HandleBootLoader11xx();
                } else {
                    Emit("?\r>");
                }
                break;
            case Mode::Download:
                HandleDownloadMode();
                break;
            case Mode::Restarting:
                break;
        }
    }
    // A delay covers only the replies to this one command.
    replyDelayMs_ = 0;
    // RecordIndex uses this to tell whether a VTDL line continues a run or starts again at 1.
    lastWasLine11xx_ = line11xx;
}

// Applies the first matching fault that replaces the answer and the first
// matching delay, echoing as the firmware would. True when a fault answered
// (or withheld the answer) in place of the firmware.
bool SimulatedAdapter::ApplyFault(int recordIndex) {
    const Fault* replacing = nullptr;
    const Fault* delaying = nullptr;
    for (Fault& fault : faults_) {
        // A count of 0 turns a fault off. A negative count never runs down, and a record above 0
        // limits the fault to that record.
        if (fault.count == 0 || !StartsWith(command_, fault.prefix) ||
            (fault.record > 0 && fault.record != recordIndex)) {
            continue;
        }
        const Fault*& slot = fault.action == FaultAction::Delay ? delaying : replacing;
        // Skips are used up only while no fault of the same kind has been chosen for this command.
        // With skip 2 and count 1, the fault acts on the third matching command.
        if (slot == nullptr && fault.skip > 0) {
            --fault.skip;
            continue;
        }
        if (slot == nullptr) {
            // Only the time of the first fault ever applied is kept.
            if (!faultFired_) {
                faultFired_ = true;
                firstFaultMs_ = now_;
            }
            slot = &fault;
            if (fault.count > 0) {
                --fault.count;
            }
        }
    }
    // Silence and Drop come before the echo, so the command is not echoed either.
    if (replacing != nullptr && replacing->action == FaultAction::Silence) {
        return true;
    }
    if (replacing != nullptr && replacing->action == FaultAction::Drop) {
        DropLink();
        return true;
    }
    bool garbage = replacing != nullptr && replacing->action == FaultAction::Garbage;
    if (mode_ == Mode::Application && echo_ && !garbage) {
        Emit(command_);
        Emit("\r");
    }
    // Set before the replacement is emitted, so a Delay also holds back a fault's reply.
    replyDelayMs_ = delaying != nullptr ? delaying->delayMs : 0;
    if (replacing == nullptr) {
        return false;
    }
    switch (replacing->action) {
        case FaultAction::Garbage:
            Emit(kGarbage);
            break;
        case FaultAction::RepPack:
            Emit("RepPack\r>");
            break;
        case FaultAction::RepBlock:
            // The boot loader wants the pair from its first record again.
            expectSecond_ = false;
            Emit("RepBlock\r>");
            break;
        case FaultAction::Err02:
            Emit("ERR02\r>");
            break;
        default:
            break;  // silence and drop are handled above; delays never replace
    }
    return true;
}

// The 1-based index of the download record in command_ (0: not a record).
int SimulatedAdapter::RecordIndex() const {
    std::string_view command = command_;
    switch (family_) {
        case Family::Line:
            if (mode_ == Mode::BootLoader && StartsWith(command, "VTBL")) {
                std::string_view body = command.substr(4);
                // A VTBL whose body differs from the held first record counts as the second record
                // of the pair.
                bool second = expectSecond_ && body != firstRecord_;
                return records_.Count() + (second ? 2 : 1);
            }
            break;
        case Family::Block33x:
            if (mode_ == Mode::Download && StartsWith(command, "VTDLDT")) {
                return records_.Count() + 1;
            }
            break;
        case Family::Line11xx:
            if (mode_ != Mode::Download && StartsWith(command, "VTDL")) {
                // A VTDL line after any other command is record 1 again.
                return lastWasLine11xx_ ? records_.Count() + 1 : 1;
            }
            break;
        case Family::None:
            break;
    }
    return 0;
}

// A held reply holds back only itself: what the adapter sends later with
// less delay goes out first, so a late answer can arrive after the answers
// to later commands. Bytes due at the same time keep their order.
void SimulatedAdapter::Emit(std::string_view bytes) {
    const uint32_t due = now_ + static_cast<uint32_t>(replyDelayMs_);
    // Bytes are sent at once only if they have no delay and nothing held is due at or before them;
    // otherwise sending them at once would pass held bytes that should go out first.
    const bool heldAreLater = pending_.empty() || TimeLeftMs(pending_.front().due, 0, due) > 0;
    if (replyDelayMs_ == 0 && heldAreLater) {
        Release(bytes, adapterRate_);
        return;
    }
    auto later = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& held) {
        // New bytes go before the first held reply that is strictly later, so they follow any held
        // reply with the same due time.
        return TimeLeftMs(held.due, 0, due) > 0;
    });
    pending_.insert(later, Pending{due, adapterRate_, std::string(bytes)});
}

void SimulatedAdapter::Release(std::string_view bytes, int rate) {
    // Bytes are garbled if the host speed when they are released differs from the speed the
    // adapter had when it emitted them. A speed change while they are held can therefore garble or
    // repair them.
    bool garbled = !RatesMatch(hostRate_, rate);
    for (char c : bytes) {
        ready_.push_back(garbled ? Mangle(c) : c);
    }
}

void SimulatedAdapter::BeginRestart(int ms) {
    mode_ = Mode::Restarting;
    restartArmed_ = true;
    // Output is ignored until Advance reaches restartDue_ and calls FinishRestart. Any speed
    // change being waited for and any half-received pair are dropped.
    restartDue_ = now_ + static_cast<uint32_t>(ms);
    idleArmed_ = false;
    awaitedRate_ = 0;
    expectSecond_ = false;
    line_.clear();
}

void SimulatedAdapter::FinishRestart() {
    mode_ = Mode::Application;
    echo_ = config_.echo;
    adapterRate_ = config_.baudRate;
    // Only 11xx adapters announce themselves after the restart.
    ++completedUpdates_;
    if (family_ == Family::Line11xx) {
        Emit("\r\rELM327 v");
        Emit(elmVersion_);
        Emit("\r\r>");
    }
}

void SimulatedAdapter::StartSession() {
    // Record numbering starts at 1 again for the new session.
    records_.Clear();
    expectSecond_ = false;
    repeatedLines11xx_ = 0;
}

void SimulatedAdapter::CheckAwaitedRate() {
    // The banner is sent once, when the host first reaches the speed being waited for.
    if (awaitedRate_ != 0 && RatesMatch(hostRate_, awaitedRate_)) {
        awaitedRate_ = 0;
        Emit("BXQ332 Update\r");
    }
}

void SimulatedAdapter::DropLink() {
    // Unlike ResetLink, this stops Receive from handling further bytes and is reported to
    // SimPort::Write through TakeDropRequest.
    dropRequested_ = true;
    line_.clear();
    lineTooLong_ = false;
    pending_.clear();
    ready_.clear();
    readyHead_ = 0;
}

}  // namespace zentrik::sim
