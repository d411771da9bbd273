// A simulated OBD adapter: its application firmware and boot loader, as a
// protocol core without a transport. Bytes from the host go in through
// Receive; what the adapter sends comes out through TakeOutput. Time is
// passed in (TickCountMs values), so the core never sleeps and tests can
// step it deterministically. Every public operation is thread-safe.
//
// Families: the application firmware of every model answers "ATI", "VTI",
// "VTVERS", "VTPROI", "VTVADJ v…", "VT ZEZ_ATI ELM327 v…" and "ATE0/1", and
// hands over to its boot loader: line (kinds 0..4, "VTUPDT03"), 33x (5, 6,
// 9, the model's download request) or 11xx (7, 8, the first "VTDL" line).
// After a finished download the application firmware runs again.
//
// Transports (SimPort, PtyServer, TcpServer) report the host's line speed
// with SetLineRate; while it differs from the adapter's own speed the
// adapter ignores what arrives and what it sends is mangled, as on a real
// serial line.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sim/adapter_config.h"
#include "sim/text_log.h"

namespace zentrik::sim {

class SimulatedAdapter {
  public:
    enum class Mode {
        Application,  // application firmware (echo after "ATE1\r")
        BootLoader,   // the family's boot loader; no echo
        Download,     // 33x: download mode after the download request
        Restarting,   // silent until the new firmware runs
    };

    using CommandObserver = std::function<void(const std::string& command)>;

    explicit SimulatedAdapter(AdapterConfig config);
    SimulatedAdapter(const SimulatedAdapter&) = delete;
    SimulatedAdapter& operator=(const SimulatedAdapter&) = delete;

    // Bytes from the host. A command ends at "\r"; line feeds and NULs are dropped.
    void Receive(const uint8_t* data, int count, uint32_t now);
    // Takes up to capacity bytes the adapter has sent by now; returns how many.
    int TakeOutput(uint8_t* out, int capacity, uint32_t now);
    // Bytes sent by now and not yet taken.
    int PendingOutput(uint32_t now);
    // Drops the bytes sent by now (the host purged its input).
    void DiscardOutput(uint32_t now);
    // Milliseconds until the adapter does something by itself (a held-back
    // reply, the end of a restart); -1 when nothing is due.
    int MsUntilNextEvent(uint32_t now);

    // The line speed the host side uses; kAnyRate for a link without one.
    void SetLineRate(int rate, uint32_t now);
    // True while the adapter waits for the host to change its line speed;
    // transports that cannot be told must then look again now and then.
    bool AwaitsLineRate();
    // True once after a fault dropped the link: the transport must close it.
    bool TakeDropRequest();
    // The host side went away or came anew: half-received commands and
    // unread output are lost. The adapter's own state stays.
    void ResetLink();

    void AddFault(const Fault& fault);
    // Called for every command received, with the adapter's lock held: the
    // observer must not call back into the adapter.
    void SetCommandObserver(CommandObserver observer);

    // Every command received, in order, without its "\r" (not those lost at
    // the wrong line speed, while restarting, or after a dropped link).
    std::vector<std::string> Commands();
    // The records of the current or last download, in the order accepted:
    // line: each "VTBL" body of each accepted pair; 33x: each "VTDLDT"
    // block's digits; 11xx: each "VTDL" line's digits. A record taken again
    // (a retry after a late reply) is listed again.
    std::vector<std::string> AcceptedRecords();
    // Downloads that ended with the new firmware running.
    int CompletedUpdates();
    Mode CurrentMode();
    std::string ElmVersion();
    std::string VersionText();
    // The adapter's own line speed now (kAnyRate: follows the host).
    int AdapterRate();
    // Bytes that arrived at the wrong line speed and were lost.
    int IgnoredBytes();
    // When a fault first hit a command (the time passed in with it); false
    // while none has.
    bool FirstFaultTime(uint32_t& when);

  private:
    struct Pending {
        uint32_t due;
        int rate;
        std::string bytes;
    };

    // simulated_adapter.cpp: framing, output, timers, faults.
    void Advance(uint32_t now);
    void HandleCommand();
    bool ApplyFault(int recordIndex);
    int RecordIndex() const;
    void Emit(std::string_view bytes);
    void Release(std::string_view bytes, int rate);
    void BeginRestart(int ms);
    void FinishRestart();
    void StartSession();
    void CheckAwaitedRate();
    void DropLink();

    // application_firmware.cpp
    void HandleApplication();
    void AppReply(std::string_view text);
    // line_boot_loader.cpp
    void HandleLineBootLoader();
    void HandleLineRecord(std::string_view body);
    void FinishLineDownload();
    // block_boot_loader.cpp
    void HandleBlockBootLoader();
    void HandleDownloadMode();
    // boot_loader_11xx.cpp
    void HandleBootLoader11xx();
    void HandleLine11xx(std::string_view digits);

    std::mutex mutex_;
    const AdapterConfig config_;
    const Family family_;
    std::vector<Fault> faults_;
    CommandObserver observer_;

    Mode mode_;
    bool echo_;
    int adapterRate_;
    int hostRate_ = kAnyRate;
    int awaitedRate_ = 0;  // not 0: the speed the adapter waits for
    std::string elmVersion_;
    std::string infoText_;
    std::string versionText_;

    // Input.
    std::string line_;     // the command being received
    std::string command_;  // the command being handled
    bool lineTooLong_ = false;
    int ignoredBytes_ = 0;
    bool dropRequested_ = false;

    // Output: replies not yet due, then bytes the host can read.
    uint32_t now_ = 0;  // time of what is being handled
    int replyDelayMs_ = 0;
    std::deque<Pending> pending_;
    std::string ready_;
    size_t readyHead_ = 0;

    // Timers.
    bool restartArmed_ = false;
    uint32_t restartDue_ = 0;
    bool idleArmed_ = false;
    uint32_t idleDue_ = 0;

    // Downloads.
    TextLog commands_;
    TextLog records_;
    bool expectSecond_ = false;  // line: record A taken, B expected
    std::string firstRecord_;    // line: record A of the open pair
    bool lastWasLine11xx_ = false;
    int repeatedLines11xx_ = 0;  // 11xx: lines taken again right after themselves
    int completedUpdates_ = 0;
    bool faultFired_ = false;
    uint32_t firstFaultMs_ = 0;
};

}  // namespace zentrik::sim
