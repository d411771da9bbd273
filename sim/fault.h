// Faults a simulated adapter can be told to show: replies it withholds,
// garbles or replaces, a link it drops, replies it delays.
#pragma once

#include <string>

namespace zentrik::sim {

enum class FaultAction {
    Silence,   // no reply at all; the command is not acted on
    Garbage,   // bytes that mean nothing, ending in '>'; not acted on
    RepPack,   // "RepPack": send this record again
    RepBlock,  // "RepBlock": send the whole pair again
    Err02,     // "ERR02": the data was refused
    Drop,      // the link goes down (the transport closes it)
    Delay,     // acted on as normal, the reply held back for delayMs; the
               // replies to later commands are not held up by it
};

inline constexpr int kEveryTime = -1;

struct Fault {
    std::string prefix;  // commands that begin with this text ("" = every command)
    int record = 0;      // > 0: only the download record with this 1-based index
    FaultAction action = FaultAction::Silence;
    int count = 1;  // matching commands still affected; kEveryTime = no limit
    int delayMs = 0;
    int skip = 0;  // matching commands let through untouched before the first hit
};

// Parses "PREFIX[#RECORD][+SKIP]:ACTION[=VALUE][/COUNT]", for example
// "VTBL#3:reppack=4", "VTVERS:silence/all", "VTDLDT#2:delay=300", "ATI:drop",
// "VTVERS+1:silence" (the second "VTVERS" and not the first).
// VALUE is the delay in ms for delay and a count for the other actions
// (drop takes none); COUNT is a number or "all". False with a reason in error.
bool ParseFault(const std::string& text, Fault& fault, std::string& error);

// A few lines describing that syntax, for help texts.
const char* FaultSyntax();

}  // namespace zentrik::sim
