// Time, locks, threads, byte queues and files: the thin layer over the
// platform that the rest of the system uses. Built on the standard library,
// so it is the same on Windows and Linux.
#pragma once

#include <cstdint>
#include <memory>

namespace zentrik {

// Sleeps the calling thread.
void SleepMs(int milliseconds);

// Milliseconds on a monotonic clock, wrapping after 2^32 ms. Deadlines are
// always differences of two ticks in 32-bit arithmetic.
uint32_t TickCountMs();

// Milliseconds left until start + limit; 0 or less means the deadline passed.
// Correct across the 2^32 wrap of the tick counter.
inline int32_t TimeLeftMs(uint32_t start, int32_t limit, uint32_t now) {
    return static_cast<int32_t>(start + static_cast<uint32_t>(limit) - now);
}

// Recursive mutual exclusion: the holder may Enter again and must Leave as often.
class Lock {
  public:
    Lock();
    virtual ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    void Enter();
    void Leave();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Holds a Lock for a scope.
class LockGuard {
  public:
    explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Enter(); }
    ~LockGuard() { lock_.Leave(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    Lock& lock_;
};

// Starts entry(argument) at once on a new thread. Join and the destructor wait
// until entry has returned; there is no way to stop a thread from outside.
class Thread {
  public:
    using Entry = void (*)(void* argument);
    Thread(Entry entry, void* argument);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    void Join();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Thread-safe FIFO of bytes in contiguous storage. Every operation takes the
// queue's own lock; a caller that moves a block as one unit may hold an outer
// lock around several calls (outer lock first, then the queue's).
class ByteQueue {
  public:
    ByteQueue();
    ~ByteQueue();
    ByteQueue(const ByteQueue&) = delete;
    ByteQueue& operator=(const ByteQueue&) = delete;

    void Push(uint8_t byte);
    void Push(const uint8_t* bytes, int count);
    // The queue must not be empty.
    void Front(uint8_t& byte);
    void PopFront();
    // Takes up to count bytes, oldest first; returns how many were taken.
    int Take(uint8_t* out, int count);
    void Clear();
    bool IsEmpty();
    int Size();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Creates one directory (its parent must exist). False also when it exists.
bool MakeDirectory(const char* path);

// Reads a whole regular file into a new buffer (released with delete[]).
// Returns the length, or -1 with buffer set to null: also for anything but a
// regular file (opening a FIFO would wait for a writer) and for a file longer
// than largest, which is refused before anything is allocated.
int ReadWholeFile(const char* path, uint8_t*& buffer, long largest = 0x7FFFFFFFL);

}  // namespace zentrik
