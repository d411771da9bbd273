// Bytes taken from a device in one block and handed to reads a few at a
// time, so that a read of one byte costs no system call while bytes wait.
#pragma once

#include <cstring>

namespace zentrik {

class ReceiveBuffer {
  public:
    static constexpr int kCapacity = 4096;

    // Hands out up to count bytes, oldest first; returns how many.
    int Take(unsigned char* out, int count) {
        int taken = tail_ - head_ < count ? tail_ - head_ : count;
        std::memcpy(out, bytes_ + head_, static_cast<size_t>(taken));
        head_ += taken;
        return taken;
    }
    int Size() const { return tail_ - head_; }
    void Clear() { head_ = tail_ = 0; }

    // Where the next block goes, and that it came; for an empty buffer only.
    unsigned char* Space() { return bytes_; }
    void Filled(int count) {
        head_ = 0;
        tail_ = count;
    }

  private:
    unsigned char bytes_[kCapacity];
    int head_ = 0;
    int tail_ = 0;
};

}  // namespace zentrik
