// The transport interface every link implements, and the parameter maps that
// connection strings are turned into.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zentrik {

// Ordered key/value parameters from which a transport is constructed:
// "mode", "name", "baud" (serial) or "mode", "remote_ip", "remote_port" (TCP).
using ParameterMap = std::map<std::string, std::string>;

// Splits text at every occurrence of separator, keeping empty pieces.
std::vector<std::string> SplitString(const std::string& text, const std::string& separator);

// The value under key, or the empty string when the key is absent.
std::string GetParameter(const ParameterMap& parameters, const std::string& key);

class Port {
public:
    virtual ~Port() = default;
    virtual void Close() = 0;
    // Exactly count bytes within timeoutMs, or false.
    virtual bool Read(unsigned char* buffer, int count, int timeoutMs) = 0;
    // All count bytes handed to the link within timeoutMs, or false.
    virtual bool Write(const unsigned char* buffer, int count, int timeoutMs) = 0;
    virtual void ClearInput() = 0;
    virtual int PendingInput() = 0;
    virtual bool IsOpen() = 0;
    virtual bool Reopen() = 0;
    virtual Port* TakeConnection(const ParameterMap& parameters, int timeoutMs) = 0;
    // 1 on success, negative on failure.
    virtual int SetBaudRate(int rate) = 0;

    // Kept by the engine's command channel: after a reply did not come in
    // time, how long the line must stay quiet before the next command, so
    // that the late reply cannot pass for the next command's. 0 otherwise.
    int lateReplyQuietMs = 0;
};

}  // namespace zentrik
