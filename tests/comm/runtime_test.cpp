/*
 * Tests of the comm runtime helpers: the byte queue, the lock that its holder may re-enter, the
 * Thread wrapper that joins, wrap-safe millisecond ticks, whole-file reading and one-level
 * directory creation. The timing tests use short sleeps and check only lower bounds or states that
 * a finished wait must have reached.
 */
#include "comm/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace zentrik {
namespace {

using testing::TempFolder;

TEST(ByteQueueTest, YieldsBytesInOrderOneByOne) {
    ByteQueue queue;
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    for (uint8_t value : {1, 2, 3}) {
        queue.Push(value);
    }
    EXPECT_EQ(queue.Size(), 3);
    std::vector<uint8_t> seen;
    while (!queue.IsEmpty()) {
        uint8_t byte = 0;
        // Front copies the oldest byte without removing it, and PopFront removes it, so each byte
        // needs both calls.
        queue.Front(byte);
        queue.PopFront();
        seen.push_back(byte);
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(queue.Size(), 0);
}

// Pushing and taking in uneven blocks makes the storage wrap around and then
// grow while wrapped; the bytes must still come out as a running count.
TEST(ByteQueueTest, KeepsOrderAcrossWrapAndGrowth) {
    ByteQueue queue;
    // next and expected are uint8_t and wrap together at 256, so the check compares the running
    // counts modulo 256. Each round pushes 3430 bytes and takes 250, leaving 3180 more queued.
    uint8_t next = 0;
    uint8_t expected = 0;
    auto push = [&](int count) {
        std::vector<uint8_t> block(static_cast<size_t>(count));
        for (uint8_t& byte : block) {
            byte = next++;
        }
        queue.Push(block.data(), count);
    };
    auto take = [&](int count) {
        std::vector<uint8_t> block(static_cast<size_t>(count));
        // A failing ASSERT here returns only from the lambda, but the test is still marked failed.
        ASSERT_EQ(queue.Take(block.data(), count), count);
        for (uint8_t byte : block) {
            ASSERT_EQ(byte, expected++);
        }
    };
    for (int round = 0; round < 5; ++round) {
        push(200);
        take(150);
        push(230);
        take(100);
        push(3000);
    }
    // After five rounds 5 × 3180 = 15900 bytes remain, and all of them must still come out in
    // order.
    take(queue.Size());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ByteQueueTest, TakeGivesWhatIsThereAndIgnoresEmptyRequests) {
    ByteQueue queue;
    const uint8_t bytes[] = {7, 8, 9};
    // Counts of zero or below are ignored by Push and Take alike. Take returns how many bytes it
    // copied: here 3 of the 10 asked.
    queue.Push(bytes, 0);
    queue.Push(bytes, -4);
    EXPECT_TRUE(queue.IsEmpty());
    queue.Push(bytes, 3);
    uint8_t out[10] = {0};
    EXPECT_EQ(queue.Take(out, 0), 0);
    EXPECT_EQ(queue.Take(out, -1), 0);
    EXPECT_EQ(queue.Take(out, 10), 3);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[2], 9);
    queue.Push(bytes, 3);
    queue.Clear();
    EXPECT_EQ(queue.Take(out, 10), 0);
}

TEST(LockTest, HolderMayEnterAgainAndOthersWaitUntilFullyLeft) {
    Lock lock;
    lock.Enter();
    lock.Enter();
    // Entered twice and left once, the lock is still held by this thread.
    lock.Leave();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        LockGuard hold(lock);
        entered = true;
    });
    // While the lock is still held once, the other thread cannot get in.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    lock.Leave();
    other.join();
    EXPECT_TRUE(entered);
}

// argument points to a pair: a shared future to wait on, and the flag to set once it is ready. The
// future lets the test choose when the body may finish.
void SetFlagWhenReleased(void* argument) {
    auto* gate = static_cast<std::pair<std::shared_future<void>, std::atomic<bool>*>*>(argument);
    gate->first.wait();
    *gate->second = true;
}

TEST(ThreadTest, DestructionWaitsForTheBody) {
    std::promise<void> release;
    std::atomic<bool> finished{false};
    std::pair<std::shared_future<void>, std::atomic<bool>*> gate(release.get_future().share(),
                                                                 &finished);
    std::thread releaser;
    {
        // The releaser starts only after the Thread does, so at the end of the scope the body is
        // still waiting. The flag being set afterwards shows that destruction joined the body.
        Thread thread(&SetFlagWhenReleased, &gate);
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            release.set_value();
        });
    }  // destruction returns only after the body has set the flag
    EXPECT_TRUE(finished);
    releaser.join();

    // A body that has already returned: Join and destruction return at once.
    std::atomic<bool> again{false};
    std::promise<void> open;
    open.set_value();
    std::pair<std::shared_future<void>, std::atomic<bool>*> done(open.get_future().share(), &again);
    Thread quick(&SetFlagWhenReleased, &done);
    quick.Join();
    EXPECT_TRUE(again);
    // A second Join after the first has returned is allowed and returns at once.
    quick.Join();
}

TEST(TickTest, TimeLeftIsRightAcrossTheWrap) {
    struct Case {
        uint32_t start;
        int32_t limit;
        uint32_t now;
        int32_t left;
    };
    // The result is limit minus the elapsed time (now - start), taken modulo 2^32. For start
    // 0xFFFFFF00 and now 0x50, the elapsed time is 0x150, leaving 0x200 - 0x150 = 0xB0. Past the
    // limit the result goes negative rather than stopping at 0.
    const Case cases[] = {
        {1000, 500, 1000, 500},
        {1000, 500, 1499, 1},
        {1000, 500, 1500, 0},
        {1000, 500, 1700, -200},
        {0xFFFFFF00u, 0x200, 0xFFFFFF00u, 0x200},
        {0xFFFFFF00u, 0x200, 0x00000050u, 0xB0},
        {0xFFFFFF00u, 0x200, 0x00000100u, 0},
        {0xFFFFFFF0u, 2000, 0x00000800u, 2000 - 0x810},
        {5, 0, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeLeftMs(c.start, c.limit, c.now), c.left)
            << "start " << c.start << " limit " << c.limit << " now " << c.now;
    }
}

TEST(TickTest, SleepAdvancesTheTickCount) {
    uint32_t before = TickCountMs();
    SleepMs(50);
    // The cast keeps the difference right even if the tick count wraps during the sleep.
    EXPECT_GE(static_cast<uint32_t>(TickCountMs() - before), 50u);
}

TEST(ReadWholeFileTest, ReturnsExactContentsOrFails) {
    TempFolder dir;
    // The bytes include CR, LF, 0x1A and high values, which a text-mode read could change or stop
    // at; the result must match all ten exactly.
    const unsigned char ten[] = {0, 1, 2, 0x0D, 0x0A, 0x1A, 0xFF, 0x80, 9, 10};
    std::FILE* file = std::fopen(dir.Path("ten.bin").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(ten, 1, sizeof ten, file);
    std::fclose(file);
    file = std::fopen(dir.Path("empty.bin").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    // buffer starts as a non-null pointer that is never valid, so the null checks below show that
    // a failing call writes null.
    uint8_t* buffer = reinterpret_cast<uint8_t*>(&file);  // must be overwritten
    EXPECT_EQ(ReadWholeFile(dir.Path("missing.bin").c_str(), buffer), -1);
    EXPECT_EQ(buffer, nullptr);

    ASSERT_EQ(ReadWholeFile(dir.Path("ten.bin").c_str(), buffer), 10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 10), std::vector<uint8_t>(ten, ten + 10));
    delete[] buffer;

    EXPECT_EQ(ReadWholeFile(dir.Path("empty.bin").c_str(), buffer), 0);
    // The empty file gives 0. buffer is freed whatever it holds, since delete[] on null does
    // nothing.
    delete[] buffer;

    // A directory is not a file.
    EXPECT_EQ(ReadWholeFile(dir.Root().string().c_str(), buffer), -1);
    EXPECT_EQ(buffer, nullptr);
}

TEST(MakeDirectoryTest, CreatesOneLevelOnly) {
    TempFolder dir;
    std::string made = dir.Path("made");
    EXPECT_TRUE(MakeDirectory(made.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_FALSE(MakeDirectory(made.c_str()));  // exists already
    // Parents are not created: the call fails and leaves no directory behind.
    EXPECT_FALSE(MakeDirectory(dir.Path("no/parent").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("no")));
}

}  // namespace
}  // namespace zentrik
