// The queue between a job's worker and the window's thread, without a
// window: when a notice is due, the texts' order, the newest progress, the
// end of the job behind every text, and a flood made on one thread and shown
// on another with at most one notice on its way.
#include "ui/report_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zentrik::ui {
namespace {

TEST(ReportQueueTest, OneNoticeUntilTheWindowFindsTheQueueEmpty) {
    ReportQueue queue;
    std::string texts = "left over";
    int progress = 0;

    EXPECT_TRUE(queue.AddText("Port is opened!\r\n"));
    EXPECT_FALSE(queue.SetProgress(3));
    EXPECT_FALSE(queue.AddText("Device connection ok!\r\n"));
    EXPECT_FALSE(queue.SetProgress(4));
    EXPECT_FALSE(queue.Take(texts, progress));
    EXPECT_EQ(texts, "Port is opened!\r\nDevice connection ok!\r\n");
    EXPECT_EQ(progress, 4);

    // Made while the window shows that: no second notice; the window goes on.
    EXPECT_FALSE(queue.SetProgress(50));
    EXPECT_FALSE(queue.AddText("File download finished!\r\n"));
    EXPECT_FALSE(queue.SetProgress(100));
    queue.EndJob();
    EXPECT_TRUE(queue.MoreAfterShowing());
    EXPECT_TRUE(queue.Take(texts, progress));
    EXPECT_EQ(texts, "File download finished!\r\n");
    EXPECT_EQ(progress, 100);

    // Found empty: the next report sends a notice again.
    EXPECT_FALSE(queue.MoreAfterShowing());
    EXPECT_FALSE(queue.Take(texts, progress));
    EXPECT_EQ(texts, "");
    EXPECT_EQ(progress, ReportQueue::kNoProgress);
    EXPECT_TRUE(queue.AddText("Port is opened!\r\n"));

    // A notice that could not be sent is sent with the next report.
    queue.NoticeLost();
    EXPECT_TRUE(queue.SetProgress(0));
    EXPECT_FALSE(queue.Take(texts, progress));
    EXPECT_EQ(texts, "Port is opened!\r\n");
    EXPECT_EQ(progress, 0);
}

// The window's thread as the queue sees it: notices in its message queue,
// handled one at a time; the end of the job comes with one of its own.
class NoticeQueue {
  public:
    void Post(bool endOfJob = false) {
        std::lock_guard<std::mutex> hold(lock_);
        notices_.push_back(endOfJob);
        reportNotices_ += endOfJob ? 0 : 1;
        mostReportNotices_ = std::max(mostReportNotices_, reportNotices_);
        arrived_.notify_one();
    }
    void Next() {
        std::unique_lock<std::mutex> hold(lock_);
        arrived_.wait(hold, [&] { return !notices_.empty(); });
        reportNotices_ -= notices_.front() ? 0 : 1;
        notices_.pop_front();
    }
    // The most notices of reports (the end's aside) that waited at once.
    int MostReportNotices() {
        std::lock_guard<std::mutex> hold(lock_);
        return mostReportNotices_;
    }

  private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<bool> notices_;  // true: the end of the job's
    int reportNotices_ = 0;
    int mostReportNotices_ = 0;
};

// A failing line download's worth of texts, each pair's progress after its
// text: the end of the job comes out with every text before it, in order;
// progress never goes back and ends at 100; never more than one notice waits.
TEST(ReportQueueTest, AFloodArrivesWholeAndInOrderBeforeTheEnd) {
    constexpr int kTexts = 20000;
    auto text = [](int i) {
        return "**Failed** Reply error on " + std::to_string(2 * i) + " line!\r\n";
    };
    ReportQueue queue;
    NoticeQueue notices;

    std::thread worker([&] {
        for (int i = 0; i < kTexts; ++i) {
            if (queue.AddText(text(i).c_str())) {
                notices.Post();
            }
            if (queue.SetProgress(5 + i * 90 / kTexts)) {
                notices.Post();
            }
        }
        if (queue.SetProgress(100)) {
            notices.Post();
        }
        queue.EndJob();
        notices.Post(true);
    });

    std::string shown;
    std::vector<int> progress;
    std::string texts;
    bool ended = false;
    while (!ended) {
        notices.Next();
        int value = ReportQueue::kNoProgress;
        ended = queue.Take(texts, value);
        shown += texts;
        if (value != ReportQueue::kNoProgress) {
            progress.push_back(value);
        }
        if (queue.MoreAfterShowing()) {
            notices.Post();
        }
    }
    worker.join();

    std::string expected;
    for (int i = 0; i < kTexts; ++i) {
        expected += text(i);
    }
    EXPECT_TRUE(shown == expected) << shown.size() << " of " << expected.size() << " characters";
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    for (size_t i = 1; i < progress.size(); ++i) {
        ASSERT_LE(progress[i - 1], progress[i]) << "at " << i;
    }
    EXPECT_EQ(notices.MostReportNotices(), 1);
}

}  // namespace
}  // namespace zentrik::ui
