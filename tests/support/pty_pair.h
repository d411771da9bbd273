// A pseudo-terminal pair for serial tests (Linux): the code under test opens
// SlavePath() like a serial device, the test plays the far end on the master.
// Free of GoogleTest, so benchmarks and helper programs can use it too.
#pragma once

#include <string>

namespace zentrik {
namespace testing {

class PtyPair {
  public:
    // Opens the pair in raw mode; ok() tells whether that worked. The pair
    // keeps a slave descriptor of its own open so that the master never sees
    // a hang-up while the code under test closes and reopens the device.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }
    int SlaveFd() const { return slave_; }

    // Writes every byte to the master side; false on an error.
    bool Send(const std::string& bytes);
    // Reads from the master side until count bytes have come or timeoutMs has
    // passed; returns what came.
    std::string Receive(size_t count, int timeoutMs);
    // Drops what the slave side has sent and nobody has read.
    void Discard();
    // True once input for the slave side waits in the terminal, within timeoutMs.
    bool SlaveHasInput(int timeoutMs);
    // The line speed currently set on the terminal, in bit/s (-1 on error).
    int LineSpeed();
    // Ends the master side: the slave side sees a hang-up.
    void HangUp();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace testing
}  // namespace zentrik
