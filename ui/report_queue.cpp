#include "ui/report_queue.h"

namespace zentrik::ui {

bool ReportQueue::NoticeDue() {
    const bool due = !noticeOnItsWay_;
    noticeOnItsWay_ = true;
    return due;
}

bool ReportQueue::AddText(const char* text) {
    std::lock_guard<std::mutex> hold(lock_);
    texts_ += text;
    return NoticeDue();
}

bool ReportQueue::SetProgress(int value) {
    std::lock_guard<std::mutex> hold(lock_);
    progress_ = value;
    return NoticeDue();
}

void ReportQueue::EndJob() {
    std::lock_guard<std::mutex> hold(lock_);
    // The caller's notice takes the end with every report before it.
    jobEnded_ = true;
}

void ReportQueue::NoticeLost() {
    std::lock_guard<std::mutex> hold(lock_);
    noticeOnItsWay_ = false;
}

bool ReportQueue::Take(std::string& texts, int& progress) {
    texts.clear();
    std::lock_guard<std::mutex> hold(lock_);
    // The two buffers change places: once both have grown, nothing is
    // allocated however many texts pass.
    texts.swap(texts_);
    progress = progress_;
    progress_ = kNoProgress;
    const bool ended = jobEnded_;
    jobEnded_ = false;
    return ended;
}

bool ReportQueue::MoreAfterShowing() {
    std::lock_guard<std::mutex> hold(lock_);
    // Cleared only with the queue seen empty under the lock, so a report
    // made after this either finds the flag clear and sends a notice, or was
    // made before and is taken by the notice the caller sends.
    noticeOnItsWay_ = !texts_.empty() || progress_ != kNoProgress || jobEnded_;
    return noticeOnItsWay_;
}

}  // namespace zentrik::ui
