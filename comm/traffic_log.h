// Daily text log of a serial port's life and traffic. Writes only when the
// process-wide logLevel is above 2; otherwise every call returns -1.
#pragma once

#include <cstdio>
#include <string>

namespace zentrik {

// Process-wide; 3 and above make serial ports write the daily log.
extern int logLevel;

class TrafficLog {
  public:
    // Null or empty path: no file, every call returns -1.
    explicit TrafficLog(const char* path);
    virtual ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    // "[time:...]<label>[len:n]<HEX><suffix>\n"
    virtual int logBytes(const unsigned char* data, int count, const char* label,
                         const char* suffix);
    // "[time:...]<label>[len:strlen(text)]<text><suffix>\n"
    virtual int logText(const char* text, const char* label, const char* suffix);
    virtual int logRaw(const char* text);

  private:
    // One formatted line, flushed at once.
    int WriteLine(const char* label, int length, const char* middle, const char* suffix);

    std::FILE* stream_ = nullptr;
};

// The day's log path (RovizuzodEzazodlog<sep>portYYYYMMDD.log, relative to the
// working directory), creating its directory; empty when logLevel <= 2.
std::string TrafficLogPathForToday();

}  // namespace zentrik
