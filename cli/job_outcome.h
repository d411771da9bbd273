// What a job's reported texts say about how it ended, and the exit code
// that follows from it.
#pragma once

namespace zentrik::cli {

enum class JobKind { kUpdate, kReadVersions };

class JobOutcome {
  public:
    // Called with every text the engine reports, in order.
    void Note(const char* text);

    bool DownloadFinished() const { return downloadFinished_; }
    bool VersionShown() const { return versionShown_; }
    bool ParameterError() const { return parameterError_; }

  private:
    bool downloadFinished_ = false;
    bool versionShown_ = false;
    bool parameterError_ = false;
};

// 0 when the job did what it is for and no stop was requested, else 1.
int ExitCodeAfterJob(JobKind kind, const JobOutcome& outcome, bool stopRequested);

}  // namespace zentrik::cli
