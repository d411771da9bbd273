// The far end of the serial line in the serial port tests. On Linux a pty
// pair in the test process; on Windows (under Wine) the Linux program that
// tests/wine/with-pty-com runs on the pty behind the COM port, reached over a
// loopback control connection.
#pragma once

#include <memory>
#include <string>

namespace zentrik {
namespace testing {

class SerialPeer {
  public:
    virtual ~SerialPeer() = default;

    // The peer for this platform, or null with the reason in why.
    static std::unique_ptr<SerialPeer> Create(std::string& why);

    // The name a SerialPort opens to reach this peer.
    virtual std::string PortName() = 0;
    // Sends bytes to the port, after delayMs when that is above 0 (returns at once).
    virtual bool Send(const std::string& bytes, int delayMs = 0) = 0;
    // What the port sent: up to count bytes, waiting at most timeoutMs.
    virtual std::string Receive(size_t count, int timeoutMs) = 0;
    // Drops what the port sent and nobody has received yet.
    virtual void Discard() = 0;
    // The line speed the port has set, in bit/s; -1 when it cannot be read.
    virtual int LineSpeed() = 0;
    // Ends the line as a device that has gone away: the port sees a hang-up.
    // The peer is of no further use.
    virtual void HangUp() = 0;
};

}  // namespace testing
}  // namespace zentrik
