// The transport interface every link implements, and what opening one gives.
#pragma once

#include <memory>
#include <utility>

namespace zentrik {

// A link open from its construction to its destruction, which closes it.
class Port {
  public:
    virtual ~Port() = default;
    // Exactly count bytes within timeoutMs, or false.
    virtual bool Read(unsigned char* buffer, int count, int timeoutMs) = 0;
    // All count bytes handed to the link within timeoutMs, or false.
    virtual bool Write(const unsigned char* buffer, int count, int timeoutMs) = 0;
    // Drops every received byte not yet read.
    virtual void ClearInput() = 0;
    // Received bytes that a Read would get without waiting.
    virtual int PendingInput() = 0;
    // 1 on success, negative on failure.
    virtual int SetBaudRate(int rate) = 0;
};

// Why a transport did not open.
enum class OpenFailure {
    kNone,
    kBadSettings,   // refused before anything was touched: a rate, name, address or port number
    kNotFound,      // no device of that name, or nothing accepts connections at the address
    kBusy,          // another opener holds the device
    kLineRefused,   // the device is no serial line, or would not take the line settings
    kSystemRefused  // the system refused a resource: access, a socket, a handle
};

// An open transport, or why there is none.
template <typename P>
struct OpenResult {
    OpenResult(std::unique_ptr<P> opened) : port(std::move(opened)) {}
    OpenResult(OpenFailure why) : failure(why) {}
    template <typename Q>
    OpenResult(OpenResult<Q>&& other) : port(std::move(other.port)), failure(other.failure) {}

    std::unique_ptr<P> port;  // null when the open failed
    OpenFailure failure = OpenFailure::kNone;
};

using OpenedPort = OpenResult<Port>;

}  // namespace zentrik
