// Download to the 11xx family: every line goes out as a "VTDL" command; the
// adapter restarts by itself after the last one.
#include <cstring>

#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/download_texts.h"
#include "engine/downloads.h"
#include "engine/exchange_limits.h"
#include "engine/identification.h"
#include "engine/model_check.h"
#include "engine/record_walk.h"

namespace zentrik {
namespace {

constexpr int kLineDigits = 4096;
constexpr int kRestartWaitMs = 2000;
constexpr int kRestartPollMs = 10;

// Builds "VTDL", the digits and a CR, and tries the exchange up to three times; only a reply
// holding "OK\r" counts, since Exchange's own result is not looked at. The reply is zeroed on each
// attempt so an earlier attempt's text cannot pass.
bool SendLine(CommandLink& port, const char* digits) {
    char command[4 + kLineDigits + 2];
    std::strcpy(command, "VTDL");
    std::strcat(command, digits);
    std::strcat(command, "\r");
    for (int attempt = 0; attempt < 3; ++attempt) {
        char reply[kLongReplySize] = {};
        Exchange(port, command, reply, sizeof reply, kReplyLimitMs, kReplyLimitMs);
        if (std::strstr(reply, "OK\r") != nullptr) {
            return true;
        }
    }
    return false;
}

// Polls in 10 ms reads for up to 2000 ms until the buffer holds "ELM327"; it reports nothing, so
// the caller's readout follows either way.
void WaitForRestart(CommandLink& port, char* buffer, int capacity) {
    // Clearing first keeps the line digits that were last in this buffer from being read as the
    // banner.
    std::memset(buffer, 0, capacity);
    uint32_t start = TickCountMs();
    while (std::strstr(buffer, "ELM327") == nullptr &&
           TimeLeftMs(start, kRestartWaitMs, TickCountMs()) > 0) {
        uint32_t pollStart = TickCountMs();
        if (ReadUntilPromptTimed(port, buffer, capacity, kRestartPollMs) < 0) {
            // A link that fails at once must not turn this into a spin.
            int32_t left = TimeLeftMs(pollStart, kRestartPollMs, TickCountMs());
            if (left > 0) {
                SleepMs(left);
            }
        }
    }
}

}  // namespace

bool Download11xx(Job& job) {
    job.Text(kTextDeviceConnectionOk);
    if (!CheckAdapterModel(job, kFamily11xx)) {
        return false;
    }
    if (job.knownModel) {
        DeviceVersionReadout(job, job.file.fileKind);
    }
    job.Progress(4);
    // Also serves as the restart buffer once all lines have gone.
    char digits[kLineDigits + 1];
    RecordWalk lines(job, "9911");
    int linesSent = 0;
    for (;;) {
        if (job.StopRequested()) {
            // A stopped download leaves the adapter half written: a failure.
            job.Text(kTextPowerOnAgain);
            return false;
        }
        int digitCount = 0;
        if (!lines.Next(digits, sizeof digits, digitCount)) {
            break;
        }
        if (digitCount > kLineDigits || !SendLine(job.port, digits)) {
            if (linesSent == 0) {
                job.Text(kTextModelMismatch);
            } else {
                job.TextWithNumber(kTextSendingError, linesSent + 1);
            }
            return false;
        }
        ++linesSent;
        job.RecordProgress(linesSent);
    }
    WaitForRestart(job.port, digits, sizeof digits);
    DeviceVersionReadout(job, job.file.fileKind);
    return true;
}

}  // namespace zentrik
