/*
 * Gives portable runtime pieces on top of the standard library: a sleep and a millisecond tick, a
 * recursive lock, a thread wrapper, a growable byte queue and a whole-file reader. Lock, Thread
 * and ByteQueue keep their standard objects behind an Impl allocated in the constructor. Each
 * public ByteQueue call takes the queue's mutex on its own, so a Front followed by a PopFront is
 * two separate steps, not one.
 */
#include "comm/runtime.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace zentrik {

void SleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// steady_clock never jumps with the wall clock. The count is cut to 32 bits, so it wraps about
// every 49.7 days, and differences taken in uint32_t stay correct across the wrap.
uint32_t TickCountMs() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

struct Lock::Impl {
    // Recursive: the thread holding it may Enter again, and must Leave once for every Enter.
    std::recursive_mutex mutex;
};

Lock::Lock() : impl_(new Impl) {}
Lock::~Lock() = default;
void Lock::Enter() {
    impl_->mutex.lock();
}
void Lock::Leave() {
    impl_->mutex.unlock();
}

struct Thread::Impl {
    std::thread thread;
};

Thread::Thread(Entry entry, void* argument) : impl_(new Impl) {
    // When the system cannot start a thread the body never runs and Join
    // returns at once; no exception leaves the library.
    try {
        // The lambda copies entry and argument, and the thread starts at once.
        impl_->thread = std::thread([entry, argument] { entry(argument); });
    } catch (const std::system_error&) {
    }
}

Thread::~Thread() {
    // After Join, the thread is still joinable only when the destructor runs on that thread
    // itself.
    Join();
    if (impl_->thread.joinable()) {
        impl_->thread.detach();  // destroyed by its own body: let it finish alone
    }
}

void Thread::Join() {
    // A thread cannot wait for itself to end.
    if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id()) {
        impl_->thread.join();
    }
}

// A ring buffer that doubles when full: one allocation per growth, none per byte.
struct ByteQueue::Impl {
    std::mutex mutex;
    std::vector<uint8_t> ring = std::vector<uint8_t>(256);
    size_t head = 0;  // index of the oldest byte
    size_t size = 0;

    // Capacity doubles until it fits. For example, a 256-byte ring holding 200 bytes that is
    // pushed 100 more needs 300, so it becomes 512.
    void Grow(size_t needed) {
        if (needed <= ring.size()) {
            return;
        }
        size_t capacity = ring.size();
        while (capacity < needed) {
            capacity *= 2;
        }
        std::vector<uint8_t> bigger(capacity);
        // CopyOut reads the old ring and head, so it must run before the swap. Afterwards the
        // oldest byte sits at index 0.
        CopyOut(bigger.data(), size);
        ring.swap(bigger);
        head = 0;
    }
    void CopyOut(uint8_t* out, size_t count) const {
        // A wrapped run is copied in two parts. With a 256-byte ring, head 250 and 10 bytes, 6
        // come from 250 to 255 and 4 from 0 to 3.
        size_t first = std::min(count, ring.size() - head);
        std::memcpy(out, ring.data() + head, first);
        std::memcpy(out + first, ring.data(), count - first);
    }
    void Append(const uint8_t* bytes, size_t count) {
        Grow(size + count);
        // The tail is the slot just past the newest byte, modulo the ring size.
        size_t tail = (head + size) % ring.size();
        size_t first = std::min(count, ring.size() - tail);
        std::memcpy(ring.data() + tail, bytes, first);
        std::memcpy(ring.data(), bytes + first, count - first);
        size += count;
    }
    // Callers never drop more than size. Putting head back to 0 when the queue empties lets the
    // next append start at index 0.
    void Drop(size_t count) {
        head = (head + count) % ring.size();
        size -= count;
        if (size == 0) {
            head = 0;
        }
    }
};

ByteQueue::ByteQueue() : impl_(new Impl) {}
ByteQueue::~ByteQueue() = default;

void ByteQueue::Push(uint8_t byte) {
    Push(&byte, 1);
}

void ByteQueue::Push(const uint8_t* bytes, int count) {
    // A count of zero or less adds nothing and takes no lock.
    if (count <= 0) {
        return;
    }
    std::lock_guard<std::mutex> hold(impl_->mutex);
    impl_->Append(bytes, static_cast<size_t>(count));
}

void ByteQueue::Front(uint8_t& byte) {
    std::lock_guard<std::mutex> hold(impl_->mutex);
    // On an empty queue, byte is left as the caller passed it.
    if (impl_->size > 0) {
        byte = impl_->ring[impl_->head];
    }
}

void ByteQueue::PopFront() {
    std::lock_guard<std::mutex> hold(impl_->mutex);
    if (impl_->size > 0) {
        impl_->Drop(1);
    }
}

int ByteQueue::Take(uint8_t* out, int count) {
    if (count <= 0) {
        return 0;
    }
    std::lock_guard<std::mutex> hold(impl_->mutex);
    // Gives fewer than count bytes when the queue holds fewer, and 0 when it is empty.
    size_t n = std::min(static_cast<size_t>(count), impl_->size);
    impl_->CopyOut(out, n);
    impl_->Drop(n);
    return static_cast<int>(n);
}

void ByteQueue::Clear() {
    std::lock_guard<std::mutex> hold(impl_->mutex);
    // The ring keeps its grown size; only the positions reset.
    impl_->head = 0;
    impl_->size = 0;
}

bool ByteQueue::IsEmpty() {
    return Size() == 0;
}

int ByteQueue::Size() {
    std::lock_guard<std::mutex> hold(impl_->mutex);
    return static_cast<int>(impl_->size);
}

int ReadWholeFile(const char* path, uint8_t*& buffer, long largest) {
    // On every failure the result is -1 and buffer stays null. On success the caller owns buffer
    // and frees it with delete[].
    buffer = nullptr;
    struct stat info = {};
    // stat turns away anything that is not a regular file, or that is over largest, before the
    // file is opened.
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > largest) {
        return -1;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        length = std::ftell(file);
    }
    // The file may have grown since it was looked at.
    if (length < 0 || length > largest || length > 0x7FFFFFFFL ||
        std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return -1;
    }
    uint8_t* block = new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1];
    if (block == nullptr) {
        std::fclose(file);
        return -1;
    }
    long done = 0;
    while (done < length) {
        // fread giving 0 before length bytes, whether the file shrank or a read failed, fails the
        // whole read.
        size_t got = std::fread(block + done, 1, static_cast<size_t>(length - done), file);
        if (got == 0) {
            delete[] block;
            std::fclose(file);
            return -1;
        }
        done += static_cast<long>(got);
    }
    std::fclose(file);
    buffer = block;
    // The earlier check against 0x7FFFFFFF keeps this cast to int exact.
    return static_cast<int>(length);
}

}  // namespace zentrik
