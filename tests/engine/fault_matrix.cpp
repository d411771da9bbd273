/*
 * Runs a matrix of fault cells, each one update of a simulated adapter with a single injected
 * fault, and judges how the engine behaved. For each family, kind, start state and link,
 * CleanRunFor first runs one fault-free update and caches it; that run supplies the commands each
 * stage sends, their arrival times and the records the adapter must end up holding. FindTarget and
 * CleanTimeOf pick the command a stage's fault is aimed at and when it came, FaultText turns that
 * into a spec that sim::ParseFault reads, and RunUpdate repeats the update with the fault.
 * CheckRun and RunCell then check outcome, texts, progress, the held file and the time from fault
 * to end, and RunCells spreads cells over worker threads.
 */
#include "fault_matrix.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "comm/runtime.h"
#include "engine/update_engine.h"
#include "legacy/legacy_product_line.h"
#include "sim/fault.h"
#include "sim/firmware_writer.h"
#include "sim/pty_server.h"
#include "sim/sim_port.h"
#include "sim/simulated_adapter.h"
#include "sim/tcp_server.h"
#include "support/recording_reporter.h"

namespace zentrik::testing {
namespace {

// The text that counts as the engine reporting success; texts are compared whole, line ending
// included.
const char kFinished[] = "File download finished!\r\n";

// The engine's horizon for late replies, shortened so that the cells that
// give up on replies end in reasonable time; the late replies the matrix
// sends come within it, one second before it passes.
constexpr int kMatrixHorizonMs = 6000;

// StageName's table is indexed by the enum's value, so its names follow the enum's order; this
// list gives the stages each adapter gets a cell for.
constexpr MatrixStage kStages[] = {
    MatrixStage::Identification, MatrixStage::VersionGate, MatrixStage::EnterDownload,
    MatrixStage::BaudSwitch,     MatrixStage::FirstRecord, MatrixStage::MiddleRecord,
    MatrixStage::LastRecord,     MatrixStage::Finish,      MatrixStage::RestartWait,
};
// One cell per fault and stage; FaultName's table is indexed by the same enum values.
constexpr MatrixFault kFaults[] = {
    MatrixFault::Silence,   MatrixFault::Garbage,      MatrixFault::DroppedReply,
    MatrixFault::LateReply, MatrixFault::RepPackStorm, MatrixFault::RepBlockStorm,
    MatrixFault::Err02,     MatrixFault::LinkLost,
};

// compare yields 0 only when the first head.size() characters equal head, so a text shorter than
// head never matches.
bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

FirmwarePlan PlanFor(const MatrixCell& cell) {
    FirmwarePlan plan = PlanForKind(cell.kind);
    // Line format: seven records and the information record make four pairs.
    plan.dataRecords = plan.format == FirmwareFormat::kLine ? 7 : 6;
    return plan;
}

// Only the adapter's own restart times are set here; the faults are added per run by RunUpdate.
sim::AdapterConfig ConfigFor(const MatrixCell& cell) {
    sim::AdapterConfig config = sim::ConfigForKind(cell.kind);
    config.state = cell.state;
    // The adapter's own restarts are shortened; the engine's waits are not.
    config.restartMs33x = 50;
    config.restartMs11xx = 20;
    return config;
}

// The process id and a counter shared by all threads keep the paths of concurrent cells and
// concurrent test processes apart.
std::string TempFirmwarePath() {
    static std::atomic<int> counter{0};
    return "/tmp/zentrik-fault-matrix-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + ".hex";
}

// One update over the cell's link; the commands with the tick at which each arrived.
struct Run {
    bool opened = false;
    // Stays kFailed when the link never opened, since RunUpdate then skips the update.
    UpdateOutcome outcome = UpdateOutcome::kFailed;
    std::vector<std::string> texts;
    std::vector<int> progress;
    std::vector<std::string> commands;
    // Tick of each command's arrival, in the order of commands, filled by the adapter's command
    // observer.
    std::vector<uint32_t> commandTimes;
    std::vector<std::string> accepted;
    // Set from the adapter's first fired fault; faultTime is meaningful only when faultHit is
    // true.
    bool faultHit = false;
    uint32_t faultTime = 0;
    // Tick when the engine's update returned; stays 0 when the link did not open.
    uint32_t endTime = 0;
};

// Builds a fresh adapter with the given faults, runs one update over the cell's link and collects
// what the reporter and the adapter recorded. The older line is driven with LegacyProductLine,
// every other family with MainProductLine.
Run RunUpdate(const MatrixCell& cell, const std::string& firmwarePath,
              const std::vector<sim::Fault>& faults) {
    sim::AdapterConfig config = ConfigFor(cell);
    config.faults = faults;
    auto adapter = std::make_shared<sim::SimulatedAdapter>(config);
    Run run;
    std::mutex timesLock;
    std::vector<uint32_t> times;
    // The lock guards times, which the observer fills as commands arrive and which is copied out
    // at the end.
    adapter->SetCommandObserver([&](const std::string&) {
        std::lock_guard<std::mutex> hold(timesLock);
        times.push_back(TickCountMs());
    });
    RecordingReporter reporter;
    UpdateEngine engine(cell.family == MatrixFamily::OlderLine ? LegacyProductLine()
                                                               : MainProductLine());
    engine.Init(&reporter, &RecordingReporter::Callback);
    // Late replies are only waited for up to this horizon, which FaultText's late delay and
    // RunCell's budget both build on.
    engine.SetLateReplyHorizon(kMatrixHorizonMs);
    std::unique_ptr<sim::PtyServer> pty;
    std::unique_ptr<sim::TcpServer> tcp;
    OpenLinkResult opened;
    std::string error;
    if (cell.link == MatrixLink::InProcess) {
        // The in-process port talks to the adapter directly at 115200 baud, with no server in
        // between.
        opened =
            engine.AdoptPort(std::make_unique<sim::SimPort>(adapter, 115200), firmwarePath.c_str());
    } else if (cell.link == MatrixLink::Pty) {
        pty = std::make_unique<sim::PtyServer>(adapter);
        // The pty server's slave side is opened as a serial link at 115200 baud.
        if (pty->Start("", error)) {
            const std::string link = "com|" + pty->SlavePath() + ":115200";
            opened = engine.OpenLink(link.c_str(), firmwarePath.c_str());
        }
    } else {
        tcp = std::make_unique<sim::TcpServer>(adapter);
        // The server is started with port 0, and the port it listens on is read back to build the
        // link text.
        if (tcp->Start(0, error)) {
            const std::string link = "tcp|127.0.0.1:" + std::to_string(tcp->Port());
            opened = engine.OpenLink(link.c_str(), firmwarePath.c_str());
        }
    }
    // A failed open still collects texts, commands and faults below, so the cell can report what
    // happened.
    run.opened = opened.Opened();
    if (run.opened) {
        run.outcome = engine.RunUpdate(opened.slot);
        run.endTime = TickCountMs();
        engine.CloseLink(opened.slot);
    }
    // The servers are stopped only after the engine has closed its link.
    if (pty) {
        pty->Stop();
    }
    if (tcp) {
        tcp->Stop();
    }
    run.texts = reporter.Texts();
    run.progress = reporter.Progress();
    run.commands = adapter->Commands();
    {
        std::lock_guard<std::mutex> hold(timesLock);
        run.commandTimes = times;
    }
    run.accepted = adapter->AcceptedRecords();
    // FirstFaultTime reports whether any fault fired and writes the tick of the first one.
    run.faultHit = adapter->FirstFaultTime(run.faultTime);
    return run;
}

// A fault-free update of the same adapter and file: which commands each
// stage sends, and how long the job takes from each of them to its end.
struct CleanRun {
    Run run;
    // The records the writer sent are the reference for what the adapter must hold after any run.
    WrittenFirmware written;
};

// The key leaves out stage and fault, so the 72 cells one adapter has per start state (9 stages
// times 8 faults) share a single fault-free run. The map lock is held only to find the key's
// once_flag; the update itself runs inside call_once, so runs for different keys proceed in
// parallel while cells with the same key wait for the first.
const CleanRun& CleanRunFor(const MatrixCell& cell) {
    using Key = std::tuple<int, int, int, int>;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<CleanRun>> runs;
    static std::map<Key, std::shared_ptr<std::once_flag>> onces;
    const Key key{static_cast<int>(cell.family), cell.kind, static_cast<int>(cell.state),
                  static_cast<int>(cell.link)};
    std::shared_ptr<std::once_flag> once;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto& slot = onces[key];
        if (!slot) {
            slot = std::make_shared<std::once_flag>();
        }
        once = slot;
    }
    // Runs once per key; a thread arriving while it runs blocks until the result is stored.
    std::call_once(*once, [&] {
        auto clean = std::make_shared<CleanRun>();
        clean->written = WriteFirmware(PlanFor(cell));
        const std::string path = TempFirmwarePath();
        SaveFirmware(clean->written, path);
        clean->run = RunUpdate(cell, path, {});
        std::remove(path.c_str());
        // The result is stored under the lock, as other threads may be reading or adding keys.
        std::lock_guard<std::mutex> hold(lock);
        runs[key] = clean;
    });
    std::lock_guard<std::mutex> hold(lock);
    // Entries are never removed from the static map, so the returned reference stays valid for the
    // rest of the process.
    return *runs[key];
}

// Where a stage's fault goes: commands beginning with prefix, only the
// record-th download record (0: any), after skip such commands.
struct Target {
    std::string prefix;
    // Counted from 1 among the records the writer sent; 0 matches any command with the prefix.
    int record = 0;
    // Earlier commands with the same prefix to pass over, so the fault hits one particular
    // occurrence.
    int skip = 0;
    int limitMs = 2000;  // the reply limit of the stage's exchanges
    int tries = 1;       // how many of them the stage may spend on one fault
};

// The prefix of the command that carries one download record; the record's text follows it
// directly, as CleanTimeOf's match shows.
const char* RecordCommand(MatrixFamily family) {
    switch (family) {
        case MatrixFamily::Line:
        case MatrixFamily::OlderLine:
            return "VTBL";
        case MatrixFamily::Block33x:
            return "VTDLDT";
        case MatrixFamily::Line11xx:
            return "VTDL";
    }
    return "";
}

// Counts matches among the first end commands; an end beyond the list is clipped to its size.
int CountBefore(const std::vector<std::string>& commands, size_t end, const std::string& head) {
    int count = 0;
    for (size_t i = 0; i < end && i < commands.size(); ++i) {
        count += StartsWith(commands[i], head) ? 1 : 0;
    }
    return count;
}

// False when the stage does not exist for this adapter. Tries: how many
// exchanges the engine may spend there before it gives up (retries of the
// command and, for records, repeats of the pair or block).
bool FindTarget(const MatrixCell& cell, const CleanRun& clean, Target& target) {
    const std::vector<std::string>& commands = clean.run.commands;
    const bool lineFamily =
        cell.family == MatrixFamily::Line || cell.family == MatrixFamily::OlderLine;
    // With 6 records sent, the first record is 1, the middle (6 + 1) / 2 = 3 and the last 6.
    const int records = static_cast<int>(clean.written.sentRecords.size());
    // A stage whose command never appears in the fault-free run does not exist for this adapter,
    // as for the baud switch on kinds that keep their speed.
    auto present = [&](const std::string& head) {
        return CountBefore(commands, commands.size(), head) > 0;
    };
    switch (cell.stage) {
        case MatrixStage::Identification:
            target.prefix = lineFamily ? "ATI" : "VTVERS";
            // The older line gets four exchanges for identification, every other family one.
            target.tries = cell.family == MatrixFamily::OlderLine ? 4 : 1;
            break;
        case MatrixStage::VersionGate:
            // The 11xx family has no version gate stage.
            if (cell.family == MatrixFamily::Line11xx) {
                return false;
            }
            target.prefix = lineFamily ? "VTPROI" : "VTI";
            target.tries = 4;
            break;
        case MatrixStage::EnterDownload:
            if (lineFamily) {
                target.prefix = "VTUPDT03";
                target.tries = 4;
            } else if (cell.family == MatrixFamily::Block33x) {
                // The 33x download request depends on the kind; the 11xx family has no such stage.
                target.prefix = sim::DownloadRequest(cell.kind);
            } else {
                return false;
            }
            break;
        case MatrixStage::BaudSwitch:
            target.prefix = "VT DLBD 02";
            target.limitMs = 5000;
            target.tries = 3;
            break;
        case MatrixStage::FirstRecord:
        case MatrixStage::MiddleRecord:
        case MatrixStage::LastRecord:
            target.prefix = RecordCommand(cell.family);
            target.record = cell.stage == MatrixStage::FirstRecord    ? 1
                            : cell.stage == MatrixStage::MiddleRecord ? (records + 1) / 2
                                                                      : records;
            if (cell.family == MatrixFamily::Block33x) {
                target.limitMs = 5000;
                target.tries = 3;
            } else {
                // Line families may repeat a pair many times, hence twelve exchanges; the 11xx
                // family gets three at the default limit.
                target.tries = lineFamily ? 12 : 3;
            }
            break;
        case MatrixStage::Finish:
            if (lineFamily) {
                // "VTFL", the empty record (5 s), "VTFL" again.
                target.prefix = "VTFL";
                target.tries = 5;
            } else if (cell.family == MatrixFamily::Block33x) {
                // Three tries of "VTDLED", then the 2 s restart.
                target.prefix = "VTDLED";
                target.tries = 4;
            } else {
                return false;
            }
            break;
        // The target is the first command after the last occurrence of the finishing command, and
        // skip counts its earlier occurrences; if "ATI" was sent twice before it, skip is 2 and
        // only the third "ATI" is faulted.
        case MatrixStage::RestartWait: {
            // The first command after the last record or the finish.
            const std::string last = lineFamily                              ? "VTFL"
                                     : cell.family == MatrixFamily::Block33x ? "VTDLED"
                                                                             : "VTDL";
            size_t after = commands.size();
            for (size_t i = 0; i < commands.size(); ++i) {
                if (StartsWith(commands[i], last)) {
                    after = i + 1;
                }
            }
            // With nothing sent after the finish the stage does not exist.
            if (after >= commands.size()) {
                return false;
            }
            target.prefix = commands[after];
            target.skip = CountBefore(commands, after, target.prefix);
            // The 11xx banner wait (2 s) and the version readouts.
            target.tries = 4;
            break;
        }
    }
    // An empty prefix, as from RecordCommand's fallback, makes the stage inapplicable.
    return target.prefix.empty() ? false : present(target.prefix);
}

// When the command the fault is aimed at arrived in the clean run.
bool CleanTimeOf(const CleanRun& clean, const Target& target, uint32_t& when) {
    const Run& run = clean.run;
    // Every record uses the same prefix, so record targets match the whole command, prefix plus
    // record text.
    const std::string& body =
        target.record > 0 ? clean.written.sentRecords[static_cast<size_t>(target.record - 1)]
                          : std::string();
    int seen = 0;
    for (size_t i = 0; i < run.commands.size() && i < run.commandTimes.size(); ++i) {
        const std::string& command = run.commands[i];
        const bool match = target.record > 0 ? command == target.prefix + body
                                             : StartsWith(command, target.prefix);
        // skip is a 0-based count of matches, so skip 0 takes the first matching command.
        if (match && seen++ == target.skip) {
            when = run.commandTimes[i];
            return true;
        }
    }
    return false;
}

// Builds the fault spec: the prefix, "#record" and "+skip" when set, then the fault's kind, as in
// "VTDLED:silence/all".
std::string FaultText(const Target& target, MatrixFault fault) {
    std::string text = target.prefix;
    if (target.record > 0) {
        text += "#" + std::to_string(target.record);
    }
    if (target.skip > 0) {
        text += "+" + std::to_string(target.skip);
    }
    switch (fault) {
        case MatrixFault::Silence:
            return text + ":silence/all";
        case MatrixFault::Garbage:
            return text + ":garbage/all";
        case MatrixFault::DroppedReply:
            return text + ":silence";
        case MatrixFault::LateReply:
            // The late reply comes one second before the horizon passes; with a 2000 ms limit the
            // delay is 7000 ms.
            return text + ":delay=" + std::to_string(target.limitMs + kMatrixHorizonMs - 1000);
        case MatrixFault::RepPackStorm:
            return text + ":reppack/all";
        case MatrixFault::RepBlockStorm:
            return text + ":repblock/all";
        case MatrixFault::Err02:
            return text + ":err02/all";
        case MatrixFault::LinkLost:
            return text + ":drop";
    }
    return text;
}

// A record (line format: a pair) taken again right after itself, as a retry
// after a late reply does, is written where it was the first time; what
// counts is the content and the order.
std::vector<std::string> WithoutRepeats(const std::vector<std::string>& records, size_t unit) {
    std::vector<std::string> out;
    for (size_t i = 0; i < records.size(); i += unit) {
        const size_t end = std::min(records.size(), i + unit);
        const bool repeat =
            out.size() >= end - i && std::equal(records.begin() + static_cast<long>(i),
                                                records.begin() + static_cast<long>(end),
                                                out.end() - static_cast<long>(end - i));
        if (!repeat) {
            out.insert(out.end(), records.begin() + static_cast<long>(i),
                       records.begin() + static_cast<long>(end));
        }
    }
    return out;
}

// A final text starting with any of these heads counts as telling the user the update failed.
bool IsRefusalText(const std::string& text) {
    static const char* const kHeads[] = {
        "**Failed** ",
        "This software version is too low",
        "Please upgrade to version ",
        "The device firmware version number is higher",
    };
    for (const char* head : kHeads) {
        if (StartsWith(text, head)) {
            return true;
        }
    }
    return false;
}

// Adds a problem for each rule the faulted run broke; applicable and budget are left to RunCell.
void CheckRun(const MatrixCell& cell, const CleanRun& clean, const Run& run, CellResult& result) {
    auto problem = [&](const std::string& what) { result.problems.push_back(what); };
    const std::vector<std::string>& sent = clean.written.sentRecords;
    for (const std::string& text : run.texts) {
        // Any finished text counts, wherever it appears among the texts.
        result.finishedText = result.finishedText || text == kFinished;
    }
    const bool lineFamily =
        cell.family == MatrixFamily::Line || cell.family == MatrixFamily::OlderLine;
    // Line downloads repeat whole pairs, so repeats are removed in units of two there.
    const std::vector<std::string> accepted = WithoutRepeats(run.accepted, lineFamily ? 2 : 1);
    result.holdsFile = accepted == sent;
    // A line download whose information record (its last pair) went
    // unanswered finishes, and says it is unconfirmed.
    bool tolerated = false;
    if (lineFamily && sent.size() >= 2 && run.outcome == UpdateOutcome::kFinishedUnconfirmed) {
        // Example: with 8 records sent, holding the first 6 after an unconfirmed finish is
        // accepted.
        tolerated = accepted == std::vector<std::string>(sent.begin(), sent.end() - 2);
    }
    const bool finished = Finished(run.outcome);
    // Claiming success, by text or by outcome, without the whole file is the worst result the
    // matrix can find.
    if ((result.finishedText || finished) && !result.holdsFile && !tolerated) {
        result.falseSuccess = true;
        problem("finished without the whole file (" + std::to_string(accepted.size()) + " of " +
                std::to_string(sent.size()) + " records)");
    }
    if (result.finishedText != finished) {
        problem("outcome and finished text disagree");
    }
    if (run.texts.empty()) {
        problem("no texts");
    } else if (finished) {
        if (run.texts.back() != kFinished) {
            problem("finished, but the last text is not the finished text");
        }
    } else if (!IsRefusalText(run.texts.back())) {
        problem("failed, but the last text says nothing of it");
    }
    // Progress must never fall and never pass 100; the last value is then checked against the
    // outcome.
    int previous = 0;
    for (int value : run.progress) {
        if (value < previous || value > 100) {
            problem("progress " + std::to_string(previous) + " then " + std::to_string(value));
        }
        previous = value;
    }
    if (finished && previous != 100) {
        problem("finished below 100%");
    }
    if (!finished && previous >= 100) {
        problem("failed at 100%");
    }
    // A cell whose fault never fired tested nothing, so this counts as a problem even when all
    // else passed.
    if (!run.faultHit) {
        problem("the fault never hit");
    }
}

}  // namespace

// Indexed by the enum's value, so the names follow the enum's order.
const char* StageName(MatrixStage stage) {
    static const char* const kNames[] = {
        "identification", "version-gate", "enter-download", "baud-switch",  "first-record",
        "middle-record",  "last-record",  "finish",         "restart-wait",
    };
    return kNames[static_cast<int>(stage)];
}

const char* FaultName(MatrixFault fault) {
    static const char* const kNames[] = {
        "silence",        "garbage",         "dropped-reply", "late-reply",
        "rep-pack-storm", "rep-block-storm", "err02",         "link-lost",
    };
    return kNames[static_cast<int>(fault)];
}

// A cell of kind 5 in the 33x family gives "33x/kind5/app/baud-switch/silence/pty".
std::string CellName(const MatrixCell& cell) {
    static const char* const kFamilies[] = {"line", "older-line", "33x", "11xx"};
    static const char* const kLinks[] = {"in-process", "pty", "tcp"};
    return std::string(kFamilies[static_cast<int>(cell.family)]) + "/kind" +
           std::to_string(cell.kind) +
           (cell.state == sim::StartState::Application ? "/app/" : "/boot/") +
           StageName(cell.stage) + "/" + FaultName(cell.fault) + "/" +
           kLinks[static_cast<int>(cell.link)];
}

namespace {

// Makes 144 cells per adapter: two start states, nine stages and eight faults; the link is left at
// the cell's default.
void AddAdapter(std::vector<MatrixCell>& cells, MatrixFamily family, int kind) {
    for (sim::StartState state : {sim::StartState::Application, sim::StartState::BootLoader}) {
        for (MatrixStage stage : kStages) {
            for (MatrixFault fault : kFaults) {
                cells.push_back(MatrixCell{family, kind, state, stage, fault});
            }
        }
    }
}

}  // namespace

// Twelve adapters in all, so 1728 cells.
std::vector<MatrixCell> WholeMatrix() {
    std::vector<MatrixCell> cells;
    for (int kind = 0; kind <= 4; ++kind) {
        AddAdapter(cells, MatrixFamily::Line, kind);
    }
    for (int kind : {5, 6, 9}) {
        AddAdapter(cells, MatrixFamily::Block33x, kind);
    }
    for (int kind : {7, 8}) {
        AddAdapter(cells, MatrixFamily::Line11xx, kind);
    }
    for (int kind : {0, 4}) {
        AddAdapter(cells, MatrixFamily::OlderLine, kind);
    }
    return cells;
}

// One adapter per family, so 576 cells.
std::vector<MatrixCell> RepresentativeMatrix() {
    std::vector<MatrixCell> cells;
    AddAdapter(cells, MatrixFamily::Line, 3);
    AddAdapter(cells, MatrixFamily::Block33x, 5);
    AddAdapter(cells, MatrixFamily::Line11xx, 7);
    AddAdapter(cells, MatrixFamily::OlderLine, 4);
    return cells;
}

CellResult RunCell(const MatrixCell& cell) {
    CellResult result;
    const CleanRun& clean = CleanRunFor(cell);
    // When the fault-free run fails there is no reference, so the cell reports only that, with the
    // fault-free run's texts.
    if (!clean.written.error.empty() || !clean.run.opened ||
        clean.run.outcome != UpdateOutcome::kFinished) {
        result.problems.push_back("the fault-free update did not finish");
        result.texts = clean.run.texts;
        return result;
    }
    Target target;
    uint32_t cleanAt = 0;
    // A stage the adapter does not have, or whose command never came, marks the cell inapplicable
    // rather than failed.
    if (!FindTarget(cell, clean, target) || !CleanTimeOf(clean, target, cleanAt)) {
        result.applicable = false;
        return result;
    }
    result.faultText = FaultText(target, cell.fault);
    sim::Fault fault;
    std::string error;
    // A spec the simulator cannot parse is reported as a problem and no faulted run is made.
    if (!sim::ParseFault(result.faultText, fault, error)) {
        result.problems.push_back("fault text: " + error);
        return result;
    }
    // Each faulted run gets its own copy of the file, removed afterwards.
    const std::string path = TempFirmwarePath();
    SaveFirmware(clean.written, path);
    const Run run = RunUpdate(cell, path, {fault});
    std::remove(path.c_str());
    if (!run.opened) {
        result.problems.push_back("the link did not open");
        return result;
    }
    result.outcome = run.outcome;
    result.texts = run.texts;
    result.faultHit = run.faultHit;
    // Each exchange the stage may spend: its reply limit, and before the
    // next command the horizon for the reply given up on and up to twice
    // the limit waiting for the line to go quiet. Then whatever the update
    // still had to do after that command when nothing went wrong, and a
    // second for scheduling.
    const int cleanTail = static_cast<int>(clean.run.endTime - cleanAt);
    // Example: four tries at a 2000 ms limit give 4 * (6000 + 6000) = 48000 ms, plus the clean
    // tail and one second.
    result.budgetMs = target.tries * (3 * target.limitMs + kMatrixHorizonMs) + cleanTail + 1000;
    result.msAfterFault = static_cast<int>(run.endTime - run.faultTime);
    CheckRun(cell, clean, run, result);
    // msAfterFault means something only when the fault fired, so the budget is checked only then.
    if (run.faultHit && result.msAfterFault > result.budgetMs) {
        result.problems.push_back("ended " + std::to_string(result.msAfterFault) +
                                  " ms after the fault, budget " + std::to_string(result.budgetMs) +
                                  " ms");
    }
    return result;
}

// Results keep the order of cells; onDone is called as each cell ends, in completion order.
std::vector<CellResult> RunCells(
    const std::vector<MatrixCell>& cells, int threads,
    const std::function<void(const MatrixCell&, const CellResult&)>& onDone) {
    std::vector<CellResult> results(cells.size());
    std::atomic<size_t> next{0};
    std::mutex doneLock;
    std::vector<std::thread> workers;
    // At least one worker runs even when threads is zero or negative.
    for (int i = 0; i < std::max(1, threads); ++i) {
        workers.emplace_back([&] {
            // The atomic counter hands each index to exactly one worker, so results[k] is written
            // by one thread only and needs no lock.
            for (size_t k = next++; k < cells.size(); k = next++) {
                results[k] = RunCell(cells[k]);
                if (onDone) {
                    // onDone calls are serialised so the callback never runs on two threads at
                    // once.
                    std::lock_guard<std::mutex> hold(doneLock);
                    onDone(cells[k], results[k]);
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return results;
}

}  // namespace zentrik::testing
