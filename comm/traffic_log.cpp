/*
 * Writes timestamped lines to a file opened for appending. logBytes hex-dumps the data and logText
 * writes text as it is, both through WriteLine, which formats and flushes one line at a time;
 * logRaw writes text with no framing. Each call returns fprintf's result, or -1 when no file is
 * open or the input is refused. TrafficLogPathForToday returns an empty path at logLevel 2 or
 * below, and a TrafficLog built from it then has no file.
 */
#include "comm/traffic_log.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "comm/hex_digits.h"
#include "comm/runtime.h"
#include "comm/traffic_log_platform.h"

namespace zentrik {

// Starts at 0, so no path is given out until something raises it above 2.
int logLevel = 0;

namespace {

const char kLogDirectory[] = "RovizuzodEzazodlog";
// Fields in order: time stamp, label, length, body, suffix.
const char kLineFormat[] = "[time:%s]%s[len:%d]%s%s\n";

// Dumps of up to this many bytes are built on the stack.
constexpr int kStackDumpBytes = 256;

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// "YYYY-MM-DD hh:mm:ss.mmm" in local time; seconds and milliseconds come from
// one reading of the clock, so they always belong together.
void FormatTimeStamp(char (&out)[96]) {
    auto now = std::chrono::system_clock::now();
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // For example, 1234567 ms since the epoch gives 567; the correction covers a clock before the
    // epoch, where % yields a negative remainder.
    int milliseconds = static_cast<int>(sinceEpoch.count() % 1000);
    if (milliseconds < 0) {
        milliseconds += 1000;
    }
    std::tm local{};
    LocalTime(std::chrono::system_clock::to_time_t(now), local);
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  milliseconds);
}

// Writes 2*count characters and a terminator, high half of each byte first, so out needs room for
// 2*count+1.
void HexDump(const unsigned char* data, int count, char* out) {
    for (int at = 0; at < count; ++at) {
        *out++ = HexDigit(data[at] >> 4);
        *out++ = HexDigit(data[at]);
    }
    *out = '\0';
}

}  // namespace

TrafficLog::TrafficLog(const char* path) {
    if (path != nullptr && path[0] != '\0') {
        // If the open fails, stream_ stays null and every log call returns -1.
        stream_ = std::fopen(path, "a+t");
    }
}

TrafficLog::~TrafficLog() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

int TrafficLog::WriteLine(const char* label, int length, const char* middle, const char* suffix) {
    char stamp[96];
    FormatTimeStamp(stamp);
    int written =
        std::fprintf(stream_, kLineFormat, stamp, OrEmpty(label), length, middle, OrEmpty(suffix));
    // Flushed after each line, so the file holds every line logged up to the moment the process
    // stops.
    std::fflush(stream_);
    return written;
}

int TrafficLog::logBytes(const unsigned char* data, int count, const char* label,
                         const char* suffix) {
    // A negative count, or null data with a nonzero count, is refused; null data with count 0 logs
    // an empty dump.
    if (stream_ == nullptr || count < 0 || (data == nullptr && count > 0)) {
        return -1;
    }
    char small[2 * kStackDumpBytes + 1];
    std::unique_ptr<char[]> large;
    char* dump = small;
    // For example, 300 bytes exceed 256, so a heap buffer of 601 characters is used; nothrow makes
    // a failed allocation return -1 instead of throwing.
    if (count > kStackDumpBytes) {
        large.reset(new (std::nothrow) char[2 * static_cast<size_t>(count) + 1]);
        if (!large) {
            return -1;
        }
        dump = large.get();
    }
    HexDump(data, count, dump);
    return WriteLine(label, count, dump, suffix);
}

int TrafficLog::logText(const char* text, const char* label, const char* suffix) {
    if (stream_ == nullptr) {
        return -1;
    }
    // Null text is logged as empty, with length 0.
    text = OrEmpty(text);
    return WriteLine(label, static_cast<int>(std::strlen(text)), text, suffix);
}

int TrafficLog::logRaw(const char* text) {
    if (stream_ == nullptr) {
        return -1;
    }
    int written = std::fprintf(stream_, "%s", OrEmpty(text));
    std::fflush(stream_);
    return written;
}

std::string TrafficLogPathForToday() {
    if (logLevel <= 2) {
        return std::string();
    }
    // The directory usually exists already; a failure shows later as a log
    // file that cannot be opened.
    MakeDirectory(kLogDirectory);
    std::tm local{};
    LocalTime(std::time(nullptr), local);
    char path[96];
    // Year, month and day are zero-padded, so the day's files sort by name in date order.
    std::snprintf(path, sizeof path, "%s%cport%04d%02d%02d.log", kLogDirectory,
                  kTrafficLogSeparator, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return path;
}

}  // namespace zentrik
