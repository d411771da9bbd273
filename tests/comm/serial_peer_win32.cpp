/*
 * The Windows SerialPeer reaches the pty peer that tests/wine/with-pty-com runs, over a loopback
 * TCP connection. The COM name and the control port come from environment variables. Each call
 * becomes one text line, with bytes carried as hex digits, and one answer line comes back. Create
 * starts Winsock, and the peer's destructor closes the socket and ends Winsock, so each live peer
 * holds one WSAStartup.
 */
#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "serial_peer.h"
#include "support/hex_digits.h"

namespace zentrik {
namespace testing {
namespace {

// Talks to the pty peer of tests/wine/with-pty-com: one text command per
// line, one answer line each.
class RemotePeer : public SerialPeer {
  public:
    RemotePeer(std::string portName, SOCKET control)
        : portName_(std::move(portName)), control_(control) {}
    ~RemotePeer() override {
        ::closesocket(control_);
        ::WSACleanup();
    }

    std::string PortName() override { return portName_; }
    bool Send(const std::string& bytes, int delayMs) override {
        return Ask("SEND " + std::to_string(delayMs) + " " + ToHexDigits(bytes)) == "OK";
    }
    std::string Receive(size_t count, int timeoutMs) override {
        std::string answer = Ask("RECV " + std::to_string(count) + " " + std::to_string(timeoutMs));
        // Any answer but DATA reads as no bytes, including the empty answer from a broken
        // connection.
        return answer.compare(0, 5, "DATA ") == 0 ? FromHexDigits(answer.substr(5)) : std::string();
    }
    void Discard() override { Ask("DISCARD"); }
    void HangUp() override { Ask("HANGUP"); }
    int LineSpeed() override {
        std::string answer = Ask("SPEED");
        // atoi reads the number after "SPEED "; any other answer gives -1.
        return answer.compare(0, 6, "SPEED ") == 0 ? std::atoi(answer.c_str() + 6) : -1;
    }

  private:
    // Sends the command with a '\n' and reads the answer one byte at a time up to the next '\n',
    // which is dropped. A short send gives an empty answer, and a closed or failed connection ends
    // the answer early.
    std::string Ask(const std::string& command) {
        std::string line = command + "\n";
        if (::send(control_, line.data(), static_cast<int>(line.size()), 0) !=
            static_cast<int>(line.size())) {
            return std::string();
        }
        std::string answer;
        char byte = 0;
        while (::recv(control_, &byte, 1, 0) == 1 && byte != '\n') {
            answer += byte;
        }
        return answer;
    }

    std::string portName_;
    SOCKET control_;
};

}  // namespace

std::unique_ptr<SerialPeer> SerialPeer::Create(std::string& why) {
    const char* com = std::getenv("ZENTRIK_TEST_COM");
    const char* peerPort = std::getenv("ZENTRIK_TEST_PEER");
    if (com == nullptr || peerPort == nullptr) {
        why =
            "run through tests/wine/with-pty-com, which sets ZENTRIK_TEST_COM and "
            "ZENTRIK_TEST_PEER";
        return nullptr;
    }
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        why = "WSAStartup failed";
        return nullptr;
    }
    SOCKET control = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(std::atoi(peerPort)));
    if (control == INVALID_SOCKET ||
        ::connect(control, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // On either failure, what was set up so far is released, including the Winsock start,
        // before null is returned.
        if (control != INVALID_SOCKET) {
            ::closesocket(control);
        }
        ::WSACleanup();
        why = "the pty peer does not answer";
        return nullptr;
    }
    return std::unique_ptr<SerialPeer>(new RemotePeer(com, control));
}

}  // namespace testing
}  // namespace zentrik
