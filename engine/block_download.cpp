// Block download to the 33x family: a model-specific download request, the
// blocks as "VTDLDT" commands (kind 5 at 2 Mbps), then "VTDLED\r".
#include <cstring>

#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/device_table.h"
#include "engine/download_texts.h"
#include "engine/downloads.h"
#include "engine/exchange_limits.h"
#include "engine/hex_text.h"
#include "engine/identification.h"
#include "engine/model_check.h"
#include "engine/record_walk.h"

namespace zentrik {
namespace {

const char kStopDownloadFailed[] = "**Failed** Request stop download fail!\r\n";

// The link's speed after a transfer, and when a faster one did not come up.
constexpr int kNormalRate = 115200;
constexpr int kRestartMs = 2000;
// 2 + 130 + 1 bytes; digits after the checksum are sent as they stand, so
// leave room for some and refuse what does not fit.
constexpr int kBlockDigits = 1024;

// Moves the link to the adapter's faster speed; true once the adapter has
// announced itself there and confirmed an empty command. A refusal before the
// switch leaves the speed alone, an adapter that does not announce itself
// brings it back to normal, and a failure after the announcement leaves it
// at the new speed.
bool SwitchTo2Mbps(CommandLink& port, const FastLink& fast) {
    char reply[kShortReplySize] = {};
    if (ExchangeLine(port, fast.request, reply, sizeof reply, kSlowReplyLimitMs,
                     kSlowReplyLimitMs) < 0) {
        return false;
    }
    if (std::strstr(reply, "OK") == nullptr) {
        return false;
    }
    if (port.SetBaudRate(fast.rate) < 0) {
        return false;
    }
    std::memset(reply, 0, sizeof reply);
    if (ReadLine(port, reply, sizeof reply, kSlowReplyLimitMs) <= 0) {
        port.SetBaudRate(kNormalRate);
        return false;
    }
    if (std::strstr(reply, fast.announcement) == nullptr) {
        port.SetBaudRate(kNormalRate);
        return false;
    }
    if (!SendCommand(port, "\r", kReplyLimitMs)) {
        return false;
    }
    std::memset(reply, 0, sizeof reply);
    if (ReadUntilPrompt(port, reply, sizeof reply, kReplyLimitMs) < 0) {
        return false;
    }
    return std::strstr(reply, "OK") != nullptr;
}

enum BlockOutcome { kBlockTaken, kBlockFailed, kBlockDamaged };

BlockOutcome SendBlock(Job& job, const char* digits) {
    char command[6 + kBlockDigits + 2];
    std::strcpy(command, "VTDLDT");
    std::strcat(command, digits);
    std::strcat(command, "\r");
    for (int attempt = 0; attempt < 3; ++attempt) {
        char reply[kShortReplySize] = {};
        Exchange(job.port, command, reply, sizeof reply, kSlowReplyLimitMs, kSlowReplyLimitMs);
        if (std::strstr(reply, "OK\r") != nullptr) {
            return kBlockTaken;
        }
        if (job.knownModel && std::strstr(reply, "ERR02") != nullptr) {
            return kBlockDamaged;
        }
    }
    return kBlockFailed;
}

bool BlockChecksumHolds(const char* digits, int digitCount) {
    uint8_t bytes[kBlockDigits / 2 + 1];
    HexToBytes(digits, bytes);
    int byteCount = digitCount / 2;
    if (byteCount < 3) {
        return false;
    }
    int n = bytes[0] << 8 | bytes[1];
    if (2 + n >= byteCount) {
        return false;
    }
    uint8_t sum = 0;
    for (int i = 2; i < 2 + n; ++i) {
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    return sum == bytes[2 + n];
}

bool EndDownloadMode(Job& job) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        char reply[kShortReplySize] = {};
        ExchangeLine(job.port, "VTDLED\r", reply, sizeof reply, kReplyLimitMs, kReplyLimitMs);
        if (std::strstr(reply, "OK\r") != nullptr) {
            return true;
        }
    }
    job.Text(kStopDownloadFailed);
    return false;
}

// True when every block was taken and the adapter has restarted. False on a
// stop request, a block not taken, a damaged block in the file, download
// mode not ended, or the adapter refusing the file's data (ERR02; download
// mode is ended first).
bool SendBlocks(Job& job) {
    job.Progress(4);
    const FastLink* fast = FindDeviceModel(job.file.fileKind)->fastLink;
    if (fast != nullptr && SwitchTo2Mbps(job.port, *fast)) {
        job.Text(fast->switchedText);
    }
    RecordWalk blocks(job, "FFF1");
    int blocksSent = 0;
    bool refused = false;
    char digits[kBlockDigits + 1];
    for (;;) {
        if (job.StopRequested()) {
            return false;
        }
        int digitCount = 0;
        if (!blocks.Next(digits, sizeof digits, digitCount)) {
            break;
        }
        if (digitCount > kBlockDigits || !BlockChecksumHolds(digits, digitCount)) {
            job.Text(kTextFileInvalid);
            return false;
        }
        BlockOutcome outcome = SendBlock(job, digits);
        if (outcome == kBlockFailed) {
            job.TextWithNumber(kTextSendingError, blocksSent + 1);
            return false;
        }
        if (outcome == kBlockDamaged) {
            // The adapter refused the data: leave download mode, then fail.
            job.Text(kTextFileInvalid);
            refused = true;
            break;
        }
        ++blocksSent;
        job.RecordProgress(blocksSent);
    }
    if (!EndDownloadMode(job)) {
        return false;
    }
    SleepMs(kRestartMs);
    job.port.SetBaudRate(kNormalRate);
    if (refused) {
        return false;
    }
    DeviceVersionReadout(job, job.file.fileKind);
    return true;
}

}  // namespace

bool BlockDownload(Job& job) {
    if (!CheckAdapterModel(job, kFamily33x)) {
        return false;
    }
    const DeviceModel* model = FindDeviceModel(job.file.fileKind);
    if (job.knownModel) {
        DeviceVersionReadout(job, job.file.fileKind);
        char reply[kShortReplySize] = {};
        SendCommand(job.port, "VTI\r", kReplyLimitMs);
        ReadUntilPrompt(job.port, reply, sizeof reply, kReplyLimitMs);
        if (model->refusedInfoText != nullptr &&
            std::strstr(SkipPrefix(reply, "VTI", 255), model->refusedInfoText) != nullptr) {
            job.Text(kTextModelMismatch);
            return false;
        }
    }
    char reply[kLongReplySize] = {};
    Exchange(job.port, model->downloadRequest, reply, sizeof reply, kReplyLimitMs, kReplyLimitMs);
    if (std::strstr(reply, "OK") == nullptr) {
        job.Text(kTextPowerOnAgain);
        return false;
    }
    job.adapterKind = job.file.fileKind;
    job.Progress(3);
    if (SendBlocks(job)) {
        return true;
    }
    job.Text(kTextPowerOnAgain);
    job.Text(kTextPowerOnAgain);
    return false;
}

}  // namespace zentrik
