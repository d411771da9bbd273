// Block download to the 33x family: a model-specific download request, the
// blocks as "VTDLDT" commands (kind 5 at 2 Mbps), then "VTDLED\r".
#include <cstring>

#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/download_texts.h"
#include "engine/downloads.h"
#include "engine/hex_text.h"
#include "engine/identification.h"
#include "engine/model_check.h"
#include "engine/stop_flag.h"

namespace zentrik {
namespace {

const char kStopDownloadFailed[] = "**Failed** Request stop download fail!\r\n";
const char kSwitchedTo2Mbps[] = "Change the baud rate to 2Mbps!\r\n";

constexpr int kFastRate = 2000000;
constexpr int kNormalRate = 115200;
constexpr int kRestartMs = 2000;
// 2 + 130 + 1 bytes; digits after the checksum are sent as they stand, so
// leave room for some and refuse what does not fit.
constexpr int kBlockDigits = 1024;

int SwitchTo2Mbps(Port& port, int rate) {
    char reply[256] = {};
    if (ExchangeLine(port, "VT DLBD 02\r", reply, sizeof reply, 5000, 5000) < 0) {
        return -1;
    }
    if (std::strstr(reply, "OK") == nullptr) {
        return -2;
    }
    if (port.SetBaudRate(rate) < 0) {
        return -3;
    }
    std::memset(reply, 0, sizeof reply);
    if (ReadLine(port, reply, sizeof reply, 5000) <= 0) {
        port.SetBaudRate(kNormalRate);
        return -4;
    }
    if (std::strstr(reply, "BXQ332 Update") == nullptr) {
        port.SetBaudRate(kNormalRate);
        return -8;
    }
    if (SendCommand(port, "\r", 2000) < 0) {
        return -5;
    }
    std::memset(reply, 0, sizeof reply);
    if (ReadUntilPrompt(port, reply, sizeof reply, 2000) < 0) {
        return -6;
    }
    return std::strstr(reply, "OK") != nullptr ? 1 : -7;
}

enum BlockOutcome { kBlockTaken, kBlockFailed, kBlockDamaged };

BlockOutcome SendBlock(Job& job, const char* digits) {
    char command[6 + kBlockDigits + 2];
    std::strcpy(command, "VTDLDT");
    std::strcat(command, digits);
    std::strcat(command, "\r");
    for (int attempt = 0; attempt < 3; ++attempt) {
        char reply[256] = {};
        Exchange(job.port, command, reply, sizeof reply, 5000, 5000);
        if (std::strstr(reply, "OK\r") != nullptr) {
            return kBlockTaken;
        }
        if (job.knownModel == 1 && std::strstr(reply, "ERR02") != nullptr) {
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

int EndDownloadMode(Job& job) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        char reply[256] = {};
        ExchangeLine(job.port, "VTDLED\r", reply, sizeof reply, 2000, 2000);
        if (std::strstr(reply, "OK\r") != nullptr) {
            return 0;
        }
    }
    job.Text(kStopDownloadFailed);
    return -3;
}

// 1 done; 0 stop requested; -1 a block was not taken; -2 a block of the
// file is damaged; -3 download mode not ended; -4 the adapter refused the
// file's data (ERR02), download mode ended.
int SendBlocks(Job& job) {
    job.Progress(4);
    if (job.file.fileKind == kKindBxq3322 && SwitchTo2Mbps(job.port, kFastRate) > 0) {
        job.Text(kSwitchedTo2Mbps);
    }
    int position = 0;
    int blocksSent = 0;
    bool refused = false;
    char digits[kBlockDigits + 1];
    for (;;) {
        if (StopRequested()) {
            return 0;
        }
        if (position >= job.firmwareSize) {
            break;
        }
        int digitCount = 0;
        position = NextHexLine(job.firmware, job.firmwareSize, position, digits, sizeof digits,
                               &digitCount);
        if (std::strncmp(digits, "FFF1", 4) == 0) {
            break;
        }
        if (digitCount > kBlockDigits || !BlockChecksumHolds(digits, digitCount)) {
            job.Text(kTextFileInvalid);
            return -2;
        }
        BlockOutcome outcome = SendBlock(job, digits);
        if (outcome == kBlockFailed) {
            job.TextWithNumber(kTextSendingError, blocksSent + 1);
            return -1;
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
    if (EndDownloadMode(job) < 0) {
        return -3;
    }
    SleepMs(kRestartMs);
    job.port.SetBaudRate(kNormalRate);
    if (refused) {
        return -4;
    }
    DeviceVersionReadout(job, job.file.fileKind);
    return 1;
}

}  // namespace

int BlockDownload(Job& job) {
    if (CheckAdapterModel(job, kFamily33x) < 0) {
        return -1;
    }
    if (job.knownModel == 1) {
        DeviceVersionReadout(job, job.file.fileKind);
        char reply[256] = {};
        SendCommand(job.port, "VTI\r", 2000);
        ReadUntilPrompt(job.port, reply, sizeof reply, 2000);
        if (std::strstr(SkipPrefix(reply, "VTI", 255), "Zentrik FS v2.2.01") != nullptr) {
            job.Text(kTextModelMismatch);
            return -1;
        }
    }
    char reply[2048] = {};
    Exchange(job.port, FindDeviceModel(job.file.fileKind)->downloadRequest, reply, sizeof reply,
             2000, 2000);
    if (std::strstr(reply, "OK") == nullptr) {
        job.Text(kTextPowerOnAgain);
        return -1;
    }
    job.adapterKind = job.file.fileKind;
    job.Progress(3);
    if (SendBlocks(job) > 0) {
        return 1;
    }
    job.Text(kTextPowerOnAgain);
    job.Text(kTextPowerOnAgain);
    return -1;
}

}  // namespace zentrik
