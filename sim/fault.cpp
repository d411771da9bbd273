/*
 * Turns a fault description such as "VTBL#3+1:reppack/all" into a Fault. The text before the first
 * ':' says which commands are hit, and the text after it says what happens and how often. Numbers
 * go through ParseNumber and counts through ParseCount. The Fault passed in is written only when
 * every part parses, so a failure leaves it as it was, with the reason in error.
 */
#include "sim/fault.h"

#include <cstdlib>

namespace zentrik::sim {
namespace {

struct ActionName {
    const char* name;
    FaultAction action;
};

const ActionName kActions[] = {
    {"silence", FaultAction::Silence}, {"garbage", FaultAction::Garbage},
    {"reppack", FaultAction::RepPack}, {"repblock", FaultAction::RepBlock},
    {"err02", FaultAction::Err02},     {"drop", FaultAction::Drop},
    {"delay", FaultAction::Delay},
};

constexpr long kLargestNumber = 10000000;

// A decimal number from 1 (or 0) up to kLargestNumber, nothing else.
bool ParseNumber(const std::string& text, long lowest, int& out) {
    // Eight digits at most, checked before strtol so the value cannot overflow; a sign, a space or
    // any other character is refused.
    if (text.empty() || text.size() > 8) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    long value = std::strtol(text.c_str(), nullptr, 10);
    // lowest is 0 for skips and delays and 1 for records and counts, so "0" is refused as a
    // record.
    if (value < lowest || value > kLargestNumber) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ParseCount(const std::string& text, int& out) {
    if (text == "all") {
        out = kEveryTime;
        return true;
    }
    return ParseNumber(text, 1, out);
}

}  // namespace

bool ParseFault(const std::string& text, Fault& fault, std::string& error) {
    Fault parsed;
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        error = "missing ':' before the action in \"" + text + "\"";
        return false;
    }
    std::string target = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);

    // '+' is taken from the right before '#', so the order is PREFIX#RECORD+SKIP. "VTBL#3+1" gives
    // skip 1, record 3 and prefix "VTBL", while "VTBL+1#3" fails because "1#3" is not a number.
    size_t plus = target.rfind('+');
    if (plus != std::string::npos) {
        if (!ParseNumber(target.substr(plus + 1), 0, parsed.skip)) {
            error = "the count after '+' must be a number from 0 in \"" + text + "\"";
            return false;
        }
        target.erase(plus);
    }
    size_t hash = target.rfind('#');
    if (hash != std::string::npos) {
        if (!ParseNumber(target.substr(hash + 1), 1, parsed.record)) {
            error = "the record after '#' must be a number from 1 in \"" + text + "\"";
            return false;
        }
        target.erase(hash);
    }
    parsed.prefix = target;

    std::string countText;
    // '/' is split off before '=', so both may be given; the /COUNT part is parsed last and wins,
    // as in "ATI:err02=2/5" giving count 5.
    size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        countText = rest.substr(slash + 1);
        rest.erase(slash);
    }
    std::string value;
    size_t equals = rest.find('=');
    if (equals != std::string::npos) {
        value = rest.substr(equals + 1);
        rest.erase(equals);
    }

    bool known = false;
    for (const ActionName& entry : kActions) {
        if (rest == entry.name) {
            parsed.action = entry.action;
            known = true;
        }
    }
    if (!known) {
        error = "unknown action \"" + rest +
                "\" (silence, garbage, reppack, repblock, err02, drop, delay)";
        return false;
    }

    // delay needs its value, since an empty VALUE fails ParseNumber; for the other actions a
    // missing VALUE keeps the default count of 1.
    if (parsed.action == FaultAction::Delay) {
        if (!ParseNumber(value, 0, parsed.delayMs)) {
            error = "delay needs a time in ms, as in delay=500";
            return false;
        }
    } else if (parsed.action == FaultAction::Drop) {
        // drop refuses '=' but still takes a /COUNT.
        if (equals != std::string::npos) {
            error = "drop takes no value";
            return false;
        }
    } else if (equals != std::string::npos && !ParseCount(value, parsed.count)) {
        error = "the count after '=' must be a number from 1 or \"all\"";
        return false;
    }
    if (slash != std::string::npos && !ParseCount(countText, parsed.count)) {
        error = "the count after '/' must be a number from 1 or \"all\"";
        return false;
    }
    fault = parsed;
    return true;
}

const char* FaultSyntax() {
    return "PREFIX[#RECORD][+SKIP]:ACTION[=VALUE][/COUNT]\n"
           "  PREFIX  commands that begin with it (empty: every command)\n"
           "  RECORD  only the download record with this number (1 = first)\n"
           "  SKIP    matching commands let through before the first hit\n"
           "  ACTION  silence, garbage, reppack, repblock, err02, drop, delay=MS\n"
           "  VALUE   how many matching commands are hit (default 1, or all);\n"
           "          for delay the time in ms\n"
           "  COUNT   how many matching commands are hit, for any action\n"
           "  e.g. VTBL#3:reppack=4  VTVERS:silence/all  VTDLDT#2:err02  ATI:drop";
}

}  // namespace zentrik::sim
