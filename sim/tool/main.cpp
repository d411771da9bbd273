// zentrik-adapter-sim: a simulated OBD adapter on a pty or on TCP, for demos,
// training and tests; or a writer of sample firmware files.
//
// The first line on stdout says where the adapter is, for scripts:
// "pty /dev/pts/5" or "tcp 127.0.0.1 40123". After a dropped link (a fault)
// a pty adapter prints its new "pty ..." line. Runs until SIGINT or SIGTERM.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/adapter_config.h"
#include "sim/firmware_writer.h"
#include "sim/line_pacer.h"
#include "sim/pty_server.h"
#include "sim/simulated_adapter.h"
#include "sim/tcp_server.h"

namespace {

using namespace zentrik::sim;

// Exit status for bad options or an unknown model; kFailure is for runtime failures such as a file
// or listen error.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// Holds every command-line option; -1 in a numeric timing or count field means it was not given,
// and the model's own value then stays.
struct Options {
    std::string model = "Kelo03";
    std::string state = "app";
    std::string elmVersion;
    std::string info;
    std::string versionText;
    std::string product;
    bool echo = false;
    bool keepVersion = false;
    // Kept as text because it may be the word any; BuildConfig turns it into a rate.
    std::string baud = "115200";
    int restartMs33x = -1;
    int restartMs11xx = -1;
    int idleMs11xx = -1;
    int lines11xx = -1;
    std::vector<std::string> faults;
    bool verbose = false;
    bool pty = false;
    std::string link;
    // -1: no pacing; a value of 0 or more, or a positive latencyMs, makes ServeOnPty set up a
    // LinePacer.
    int paceUs = -1;
    int latencyMs = 0;
    std::string paceLog;
    bool tcp = false;
    int port = 0;
    std::string firmwareFile;
    int records = -1;
    std::string firmwareVersion;
};

// Command text for a terminal: control and high bytes as \xNN.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // A backslash is escaped too, so a literal backslash followed by x cannot be mistaken for
        // an escaped byte; byte 0x1B prints as \x1B.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            // Eight bytes hold the four characters of \xNN plus the terminating NUL.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

bool BuildConfig(const Options& options, AdapterConfig& config, std::string& error) {
    int kind = KindFromText(options.model);
    // A negative kind means the text named no known model.
    if (kind < 0) {
        error = "unknown model \"" + options.model + "\"";
        return false;
    }
    // The model's defaults come first; each option below replaces one field only when it was
    // given.
    config = ConfigForKind(kind);
    // The --state check admits only app and boot, so anything but boot means Application.
    config.state = options.state == "boot" ? StartState::BootLoader : StartState::Application;
    if (!options.elmVersion.empty()) {
        config.elmVersion = options.elmVersion;
    }
    if (!options.info.empty()) {
        config.infoText = options.info;
    }
    if (!options.versionText.empty()) {
        config.versionText = options.versionText;
    }
    if (!options.product.empty()) {
        config.productText = options.product;
    }
    config.echo = options.echo;
    config.keepsVersion = options.keepVersion;
    // The --baud check has already left only any or a number from 1 to 100000000.
    config.baudRate = options.baud == "any" ? kAnyRate : std::stoi(options.baud);
    if (options.restartMs33x >= 0) {
        config.restartMs33x = options.restartMs33x;
    }
    if (options.restartMs11xx >= 0) {
        config.restartMs11xx = options.restartMs11xx;
    }
    if (options.idleMs11xx >= 0) {
        config.idleMs11xx = options.idleMs11xx;
    }
    if (options.lines11xx >= 0) {
        config.expectedLines11xx = options.lines11xx;
    }
    // Serving for days must not fill the memory with a log nobody reads.
    config.logCommands = false;
    // Faults are parsed in the order given; the first bad one stops the build, and its error is
    // prefixed with the option text.
    for (const std::string& text : options.faults) {
        Fault fault;
        if (!ParseFault(text, fault, error)) {
            error = "--fault " + text + ": " + error;
            return false;
        }
        config.faults.push_back(fault);
    }
    // CheckConfig returns an empty string when the combined settings pass, so that string also
    // decides the result.
    error = CheckConfig(config);
    return error.empty();
}

int WriteSampleFirmware(const Options& options) {
    int kind = KindFromText(options.model);
    if (kind < 0) {
        std::fprintf(stderr, "unknown model \"%s\"\n", options.model.c_str());
        return kUsageError;
    }
    zentrik::FirmwarePlan plan = zentrik::PlanForKind(kind);
    // -1 keeps the plan's own record count; the --records check also allows 0.
    if (options.records >= 0) {
        plan.dataRecords = options.records;
    }
    if (!options.firmwareVersion.empty()) {
        // A version name for another format is refused rather than silently ignored.
        if (plan.format != zentrik::FirmwareFormat::kLine) {
            std::fprintf(stderr, "--version applies to line-format models (kinds 0 to 4)\n");
            return kUsageError;
        }
        plan.versionName = options.firmwareVersion;
    }
    // WriteFirmware reports a plan it cannot write through error; SaveFirmware is tried only once
    // a file was produced.
    zentrik::WrittenFirmware written = zentrik::WriteFirmware(plan);
    if (!written.error.empty()) {
        std::fprintf(stderr, "cannot write that file: %s\n", written.error.c_str());
        return kUsageError;
    }
    if (!zentrik::SaveFirmware(written, options.firmwareFile)) {
        std::fprintf(stderr, "cannot write %s\n", options.firmwareFile.c_str());
        return kFailure;
    }
    return 0;
}

// Blocks the stop signals in every thread started from here on, so that
// they reach only the sigwait below.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads started later inherit this mask, so it must be set before any server starts; Serve
    // calls this after making the adapter and before starting a server.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

void WaitForStopSignal(const sigset_t& signals) {
    int received = 0;
    // Returns once SIGINT or SIGTERM is pending; which one came is not used, since either means
    // stop.
    sigwait(&signals, &received);
}

// The adapter the options describe, telling each command on stderr with
// --verbose; null, the reason told, when the options make no adapter.
std::shared_ptr<SimulatedAdapter> MakeAdapter(const Options& options) {
    AdapterConfig config;
    std::string error;
    if (!BuildConfig(options, config, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return nullptr;
    }
    auto adapter = std::make_shared<SimulatedAdapter>(config);
    if (options.verbose) {
        // The observer runs with the adapter's lock held, so it only formats and prints and never
        // calls back into the adapter.
        adapter->SetCommandObserver([](const std::string& command) {
            std::fprintf(stderr, "%s\n", Printable(command).c_str());
        });
    }
    return adapter;
}

int ServeOnPty(const Options& options, std::shared_ptr<SimulatedAdapter> adapter,
               const sigset_t& signals) {
    PtyServer server(std::move(adapter));
    std::FILE* paceLog = nullptr;
    // The pace log is opened before the pacer exists, so a bad path fails before anything is
    // served.
    if (!options.paceLog.empty() &&
        (paceLog = std::fopen(options.paceLog.c_str(), "w")) == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", options.paceLog.c_str());
        return kFailure;
    }
    std::unique_ptr<LinePacer> pacer;
    // Either a pace or a latency makes a pacer; with --latency alone the line runs at a pace of 0
    // us.
    if (options.paceUs >= 0 || options.latencyMs > 0) {
        // A held reply reaches the host as late as one sent that much later.
        const int64_t turnaroundNs = static_cast<int64_t>(std::max(options.paceUs, 0)) * 1000 +
                                     static_cast<int64_t>(options.latencyMs) * 1000000;
        // Example: --pace 200 --latency 16 gives 200*1000 + 16*1000000 = 16200000 ns; int64_t
        // keeps the largest --pace, 10000000 us times 1000, from overflowing int.
        pacer.reset(new LinePacer(turnaroundNs, paceLog));
        // The server keeps only the raw pointer, so pacer must outlive server.Stop below.
        server.Pace(pacer.get());
    }
    std::string error;
    // After a dropped link the callback gets the new slave path, or an empty one when no pty could
    // be opened, and prints the new pty line that scripts watch for.
    if (!server.Start(options.link, error, [](const std::string& slave) {
            if (slave.empty()) {
                std::fprintf(stderr, "cannot open a new pty after the dropped link\n");
                return;
            }
            std::printf("pty %s\n", slave.c_str());
            std::fflush(stdout);
        })) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kFailure;
    }
    // This first stdout line is flushed at once, so a script reading a pipe sees it while the
    // server is still running.
    std::printf("pty %s\n", server.SlavePath().c_str());
    std::fflush(stdout);
    WaitForStopSignal(signals);
    // Stop comes before the pacer is destroyed and the log is closed, so nothing paces or writes
    // to the log afterwards.
    server.Stop();
    pacer.reset();  // logs the last exchange
    if (paceLog != nullptr) {
        std::fclose(paceLog);
    }
    return 0;
}

int ServeOnTcp(const Options& options, std::shared_ptr<SimulatedAdapter> adapter,
               const sigset_t& signals) {
    TcpServer server(std::move(adapter));
    std::string error;
    if (!server.Start(options.port, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kFailure;
    }
    // Port() gives the port actually bound, which with --port 0 is the one the system picked.
    std::printf("tcp 127.0.0.1 %d\n", server.Port());
    std::fflush(stdout);
    WaitForStopSignal(signals);
    server.Stop();
    return 0;
}

int Serve(const Options& options) {
    std::shared_ptr<SimulatedAdapter> adapter = MakeAdapter(options);
    if (adapter == nullptr) {
        return kUsageError;
    }
    // Blocked here: after the adapter exists, before either server starts its thread.
    const sigset_t signals = BlockStopSignals();
    return options.pty ? ServeOnPty(options, std::move(adapter), signals)
                       : ServeOnTcp(options, std::move(adapter), signals);
}

// Where the adapter serves (--pty with its link and pace, or --tcp), or
// --write-firmware instead; returns --write-firmware, which the sample
// file's options need.
CLI::Option* AddWhereToServe(CLI::App& app, Options& options) {
    // --link, --pace and --port each need their own transport flag, and CLI11 rejects them without
    // it.
    auto* pty = app.add_flag("--pty", options.pty, "serve on a new pty; prints \"pty SLAVE\"");
    app.add_option("--link", options.link, "keep a symlink to the pty's slave here")->needs(pty);
    auto* pace = app.add_option("--pace", options.paceUs,
                                "pty: bytes take their wire time at the line's rate, and replies "
                                "leave this many microseconds after the command")
                     ->needs(pty)
                     ->check(CLI::Range(0, 10000000));
    app.add_option("--latency", options.latencyMs,
                   "pty: hold each reply this many ms, as a USB-serial adapter's latency timer "
                   "does (16 on FTDI chips); the line runs at its pace (--pace, else 0 us)")
        ->needs(pty)
        ->check(CLI::Range(0, 1000));
    app.add_option("--pace-log", options.paceLog,
                   "with --pace: one line per exchange with its times (see line_pacer.h)")
        ->needs(pace);
    auto* tcp =
        app.add_flag("--tcp", options.tcp, "serve on TCP 127.0.0.1; prints \"tcp 127.0.0.1 PORT\"");
    app.add_option("--port", options.port, "TCP port (0: any free one)")
        ->needs(tcp)
        ->check(CLI::Range(0, 65535));
    // --write-firmware cannot go with either transport; main checks it first and then writes the
    // file without serving.
    auto* write = app.add_option("--write-firmware", options.firmwareFile,
                                 "write a sample firmware file of --model and exit");
    pty->excludes(tcp)->excludes(write);
    tcp->excludes(write);
    return write;
}

// The model, its texts and timings, faults, and what is told on stderr.
void AddAdapterOptions(CLI::App& app, Options& options) {
    // --kind is another name for --model.
    app.add_option("--model,--kind", options.model,
                   "Kelo03 BXQ3313 BXQ3311 BXQ3312 Kelo01 BXQ3322 BXQ3422 BXQ1103 BXQ1101 "
                   "BXQ3425, or the kind 0..9")
        ->capture_default_str();
    app.add_option("--state", options.state, "what runs at power-on: app or boot")
        ->check(CLI::IsMember({"app", "boot"}))
        ->capture_default_str();
    app.add_option("--elm-version", options.elmVersion,
                   "ELM327 version of the \"ATI\" banner (2.2)");
    app.add_option("--info", options.info, "answer to \"VTI\"");
    app.add_option("--version-text", options.versionText, "answer to \"VTVERS\"");
    app.add_option("--product", options.product, "answer to \"VTPROI\" (holds the product tag)");
    app.add_flag("--echo", options.echo, "echo from power-on, not only after \"ATE1\"");
    app.add_flag("--keep-version", options.keepVersion,
                 "after a line download, still name the old version");
    // Either the word any or a speed from 1 to 100000000.
    app.add_option("--baud", options.baud, "the adapter's line speed, or any")
        ->check(CLI::IsMember({"any"}) | CLI::Range(1, 100000000))
        ->capture_default_str();
    app.add_option("--restart-ms", options.restartMs33x, "33x: silence after \"VTDLED\" (2000)")
        ->check(CLI::Range(0, 600000));
    app.add_option("--restart-11xx-ms", options.restartMs11xx,
                   "11xx: silence before the banner (500)")
        ->check(CLI::Range(0, 600000));
    // 0 means the number of lines in a download is not known.
    app.add_option("--lines", options.lines11xx, "11xx: lines of a download (0: not known)")
        ->check(CLI::Range(0, 100000000));
    app.add_option("--idle-ms", options.idleMs11xx, "11xx: quiet time that ends a download (500)")
        ->check(CLI::Range(0, 600000));
    app.add_option("--fault", options.faults, std::string("a fault, repeatable: ") + FaultSyntax());
    app.add_flag("--verbose", options.verbose, "print each command received to stderr");
}

void AddSampleFileOptions(CLI::App& app, Options& options, CLI::Option* write) {
    // These options need --write-firmware, which is why AddWhereToServe returns that option.
    app.add_option("--records", options.records, "sample file: data records (8)")
        ->needs(write)
        ->check(CLI::Range(0, 1000000));
    app.add_option("--version", options.firmwareVersion,
                   "sample file: version name (line format, e.g. KeloPro_V4.0.06)")
        ->needs(write);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{
        "Simulated OBD-II adapter (ELM327 commands and the maker's VT commands) on a pty or\n"
        "on TCP 127.0.0.1, with the application firmware and boot loader of each model.\n"
        "Or, with --write-firmware, a writer of sample firmware files."};
    // A wider first column lets long option names fit beside their help text.
    app.get_formatter()->column_width(34);
    CLI::Option* write = AddWhereToServe(app, options);
    AddAdapterOptions(app, options);
    AddSampleFileOptions(app, options, write);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the parse error; a zero status, as for --help, stays 0, and
        // any other becomes kUsageError.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }
    // Writing a sample file comes before serving, and no adapter is built for it.
    if (!options.firmwareFile.empty()) {
        return WriteSampleFirmware(options);
    }
    // With neither transport flag nor --write-firmware there is nothing to do.
    if (!options.pty && !options.tcp) {
        std::fprintf(stderr, "say where to serve: --pty or --tcp (or --write-firmware FILE)\n");
        return kUsageError;
    }
    return Serve(options);
}
