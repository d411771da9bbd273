// What a job's worker reports for the window, kept until the window's thread
// shows it: every text, in order, the progress as its newest value, and the
// end of the job, which comes out only behind every text. The worker adds and
// goes on; it never waits for the window. However many reports come, at most
// one notice is on its way to the window's thread: the worker is told to send
// one only when none is.
#pragma once

#include <mutex>
#include <string>

namespace zentrik::ui {

class ReportQueue {
  public:
    static constexpr int kNoProgress = -1;

    // The worker's side. True when the caller is to send the notice now (the
    // first report since the window's thread last found the queue empty).
    bool AddText(const char* text);
    bool SetProgress(int value);
    // The job's last report: the worker is about to end. Its notice is the
    // caller's to send, always, whether or not one is on its way.
    void EndJob();
    // The notice could not be sent: the next report sends one.
    void NoticeLost();

    // The window's side, for each notice. Takes every report made so far:
    // the texts, in order, one after another in texts (its old content is
    // dropped, its storage reused), and the newest progress or kNoProgress.
    // True when the job has ended: these were its last reports.
    bool Take(std::string& texts, int& progress);
    // Once what Take gave is shown: true when more reports came meanwhile,
    // and the caller sends the next notice itself; false when the queue is
    // empty, and the next report sends one.
    bool MoreAfterShowing();

  private:
    // With the lock held: whether a notice is to be sent now.
    bool NoticeDue();

    std::mutex lock_;
    std::string texts_;
    int progress_ = kNoProgress;
    bool jobEnded_ = false;
    bool noticeOnItsWay_ = false;
};

}  // namespace zentrik::ui
