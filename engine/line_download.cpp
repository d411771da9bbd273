// Line download to the ELM-type boot loader: records go out two at a time as
// "VTBL" commands under the boot loader's "..."/RepPack/OK/RepBlock protocol.
#include "engine/line_download.h"

#include <cstring>

#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/download_texts.h"
#include "engine/downloads.h"
#include "engine/hex_text.h"
#include "engine/identification.h"
#include "engine/stop_flag.h"

namespace zentrik {
namespace {

const char kConnectionError[] = "**Failed** Device connection error!\r\n";
const char kElmTooNew[] =
    "This software version is too low, please download the latest software version.!\r\n";
const char kStartFailed[] = "**Failed** Request start download fail!\r\n";
const char kStopFailed[] =
    "**Failed** Request stop download fail,Upgrade again after power on!\r\n";
const char kTypeError[] = "**Failed** Device type error on %d line!\r\n";
const char kReplyError[] = "**Failed** Reply error on %d line!\r\n";
const char kRepeatError[] = "**Failed** Repeat three times error on %d line!\r\n";

// A record of the line format has 136 digits; records after the information
// record are not validated, so leave room and refuse what does not fit.
constexpr int kRecordDigits = 1024;
constexpr int kSendsPerRecord = 6;
// Taken on the fifth or a later send counts as a failed attempt.
constexpr int kLastGoodSend = 4;
constexpr int kBlockRounds = 3;
constexpr int kAttemptsPerPair = 4;

enum PairResult {
    kPairTaken = 0,
    kPairSendFailed = -1,
    kPairTypeError = -2,
    kPairReplyError = -3,
    kPairRepeated = -4
};

struct Record {
    char digits[kRecordDigits + 1] = {};
    bool tooLong = false;
};

int TakeRecord(const Job& job, int position, Record& record) {
    int count = 0;
    int next = NextHexLine(job.firmware, job.firmwareSize, position, record.digits,
                           sizeof record.digits, &count);
    record.tooLong = count > kRecordDigits;
    return next;
}

// "VTBL" + the record's digits from the third on + "\r".
int SendLineRecord(Port& port, const Record& record, char* reply, int capacity) {
    char command[4 + kRecordDigits + 2];
    std::strcpy(command, "VTBL");
    std::strcat(command, record.digits + (record.digits[0] != '\0' ? 2 : 0));
    std::strcat(command, "\r");
    std::memset(reply, 0, capacity);
    return ExchangeRetry(port, command, reply, capacity, 2000, 2000);
}

bool TypeIsSendable(const Record& record) {
    char type = record.digits[1];
    return record.digits[0] == '0' && (type == '0' || type == '1' || type == '2');
}

// Sends one record until the boot loader takes it. lastReply receives the
// reply that ended the sends.
int SendRecord(Port& port, const Record& record, bool isSecond, char* reply, int capacity) {
    int sends = 0;
    bool taken = false;
    while (sends < kSendsPerRecord) {
        if (!TypeIsSendable(record)) {
            return kPairTypeError;
        }
        if (record.tooLong) {
            return kPairSendFailed;
        }
        ++sends;
        if (SendLineRecord(port, record, reply, capacity) < 0) {
            return kPairSendFailed;
        }
        if (isSecond) {
            if (std::strstr(reply, "RepPack\r") != nullptr) {
                continue;
            }
            if (std::strstr(reply, "OK\r") != nullptr ||
                std::strstr(reply, "RepBlock\r") != nullptr) {
                taken = true;
                break;
            }
        } else {
            if (std::strstr(reply, "...\r") != nullptr) {
                taken = true;
                break;
            }
            if (std::strstr(reply, "RepPack\r") != nullptr) {
                continue;
            }
        }
        return kPairReplyError;
    }
    return taken && sends <= kLastGoodSend ? kPairTaken : kPairSendFailed;
}

int SendLinePair(Port& port, const Record& a, const Record& b) {
    char reply[256];
    for (int rounds = 0;;) {
        int result = SendRecord(port, a, false, reply, sizeof reply);
        if (result < 0) {
            return result;
        }
        result = SendRecord(port, b, true, reply, sizeof reply);
        if (result < 0) {
            return result;
        }
        if (std::strstr(reply, "RepBlock\r") == nullptr) {
            return kPairTaken;
        }
        if (++rounds >= kBlockRounds) {
            return kPairRepeated;
        }
    }
}

int SendRecords(Job& job) {
    Record a;
    Record b;
    int position = 0;
    int linesSent = 0;
    int failures = 0;
    bool resend = false;
    int result = 1;
    for (;;) {
        if (StopRequested()) {
            return -1;
        }
        if (!resend) {
            if (position >= job.firmwareSize) {
                return 1;
            }
            position = TakeRecord(job, position, a);
            // A last record without a partner is not sent.
            if (position >= job.firmwareSize) {
                return 1;
            }
            position = TakeRecord(job, position, b);
        }
        int sent = SendLinePair(job.port, a, b);
        if (sent >= 0) {
            linesSent += 2;
            failures = 0;
            resend = false;
            job.RecordProgress(linesSent);
            continue;
        }
        if (sent == kPairRepeated) {
            job.TextWithNumber(kRepeatError, linesSent);
            result = -4;
            break;
        }
        job.TextWithNumber(sent == kPairTypeError    ? kTypeError
                           : sent == kPairReplyError ? kReplyError
                                                     : kTextSendingError,
                           linesSent);
        if (++failures >= kAttemptsPerPair) {
            result = -5;
            break;
        }
        resend = true;
    }
    // Boot loaders may refuse the closing pair and still have taken the image.
    return position >= job.firmwareSize ? 1 : result;
}

int FinishWithEmptyRecord(Port& port, int limitMs) {
    static const char kEmptyRecord[] =
        "VTBLFFF1"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000"
        "000000000000000000000000000000000"
        "F\r";
    static_assert(sizeof kEmptyRecord - 1 == 139, "empty record is 139 characters");
    char reply[256] = {};
    int result = Exchange(port, kEmptyRecord, reply, sizeof reply, limitMs, limitMs);
    if (result < 0 || std::strstr(reply, "OK") == nullptr) {
        return result;
    }
    std::memset(reply, 0, sizeof reply);
    Exchange(port, "VTFL\r", reply, sizeof reply, 2000, 2000);
    return std::strstr(reply, "OK") != nullptr ? 1 : -1;
}

}  // namespace

int LineDownload(Job& job) {
    int kind = FindModelCode(job.line, job.file.fileModelName);
    if (kind < 0) {
        job.Text(kTextFormatError);
        return -1;
    }
    job.file.fileKind = static_cast<uint8_t>(kind);
    return RunLineDownload(job, LineDownloadOptions());
}

int RunLineDownload(Job& job, const LineDownloadOptions& options) {
    Port& port = job.port;
    char reply[2048] = {};
    int result = Exchange(port, "ATI\r", reply, sizeof reply, 2000, 2000);
    if (result < 0) {
        job.Text(kTextPowerOnAgain);
        return result;
    }
    job.Progress(3);
    if (std::strstr(reply, "ELM327 ") != nullptr) {
        job.knownModel = 1;
        if (options.readoutAfterBanner) {
            DeviceVersionReadout(job, job.file.fileKind);
        }
    } else {
        job.knownModel = 0;
        std::memset(reply, 0, sizeof reply);
        result = Exchange(port, "VTUPDT03\r", reply, sizeof reply, 2000, 2000);
        if (result < 0 || std::strstr(reply, "OK") == nullptr) {
            job.Text(kConnectionError);
            job.Text(kTextPowerOnAgain);
            return result < 0 ? result : -1;
        }
    }
    job.Text(kTextDeviceConnectionOk);
    job.Progress(4);

    if (job.knownModel == 1) {
        if (IdentifyProduct(job, job.file.fileKind) < 0) {
            job.Text(kTextModelMismatch);
            return -1;
        }
        bool elmAllowed = false;
        for (int attempt = 0; attempt < options.elmCheckAttempts && !elmAllowed; ++attempt) {
            elmAllowed = CheckElmVersion(job) >= 0;
        }
        if (!elmAllowed) {
            job.Text(kElmTooNew);
            return -5;
        }
        result = VersionGate(job, job.file.fileKind, job.file.fileVersion);
        if (result < 0) {
            return result;
        }
    }

    std::memset(reply, 0, sizeof reply);
    if (ExchangeRetry(port, "VTUPDT03\r", reply, sizeof reply, 2000, 2000) < 0) {
        job.Text(kStartFailed);
        return -1;
    }
    job.Progress(5);

    if (SendRecords(job) != 1) {
        job.Text(kStopFailed);
        return -1;
    }
    job.Progress(99);

    std::memset(reply, 0, sizeof reply);
    bool finished = SendCommand(port, "VTFL\r", 2000) >= 0 &&
                    ReadUntilPrompt(port, reply, sizeof reply, 2000) >= 0 &&
                    std::strncmp(reply, "OK", 2) == 0;
    result = 0;
    if (!finished) {
        SleepMs(200);
        result = FinishWithEmptyRecord(port, options.emptyRecordLimitMs);
        if (result < 0) {
            job.Text(kStopFailed);
            return -1;
        }
    }
    if (options.adjustAndReadout && job.knownModel == 1) {
        AdjustElmVersion(job, job.adapterKind);
        DeviceVersionReadout(job, job.file.fileKind);
    }
    return result;
}

}  // namespace zentrik
