// What a simulated adapter is: its model, what runs when it powers on, the
// texts it names itself with, its line speed, its timing and its faults.
#pragma once

#include <string>
#include <vector>

#include "sim/fault.h"

namespace zentrik::sim {

// How the adapter's boot loader takes firmware.
enum class Family {
    None,
    Line,      // kinds 0..4: "VTUPDT03", "VTBL" pairs, "VTFL"
    Block33x,  // kinds 5, 6, 9: download request, "VTDLDT" blocks, "VTDLED"
    Line11xx,  // kinds 7, 8: "VTDL" lines, restart on its own
};

enum class StartState { Application, BootLoader };

// A line speed that matches every other: a link without one (TCP), or an
// adapter that follows whatever speed the host uses.
inline constexpr int kAnyRate = 0;

struct AdapterConfig {
    int kind = 0;  // DeviceKind 0..9
    StartState state = StartState::Application;
    std::string elmVersion = "2.2";  // "ATI\r" answers "ELM327 v" + this
    std::string infoText;            // "VTI\r" answer
    std::string versionText;         // "VTVERS\r" answer
    std::string productText;         // "VTPROI\r" answer, holds the product tag
    bool echo = false;               // the application firmware echoes from power-on
    bool keepsVersion = false;       // still names its old version after a line download
    int baudRate = 115200;           // the adapter's own line speed, or kAnyRate
    int restartMs33x = 2000;         // silence after "VTDLED\r"
    int restartMs11xx = 500;         // silence after the last 11xx line, before the banner
    int idleMs11xx = 500;       // without expectedLines11xx: quiet time that ends an 11xx download
    int expectedLines11xx = 0;  // lines of an 11xx download; 0 = not known
    bool logCommands = true;    // keep every command received
    std::vector<Fault> faults;
};

// The defaults of a model: its texts filled in. Kinds outside 0..9 get empty texts.
AdapterConfig ConfigForKind(int kind);

Family FamilyOfKind(int kind);

// Kind named by a model code ("BXQ3422") or a kind number ("6"); -1 if none.
int KindFromText(const std::string& text);

// The product tag the application firmware carries by default (the one
// sample firmware files carry).
const char* DefaultProductTag();

// The 33x download request of a kind ("VTDLBXQ332" for 5), without "\r";
// nullptr for other families.
const char* DownloadRequest(int kind);

// Empty when the configuration can be simulated; otherwise why not.
std::string CheckConfig(const AdapterConfig& config);

}  // namespace zentrik::sim
