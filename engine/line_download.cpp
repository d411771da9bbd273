// Line download to the ELM-type boot loader: records go out two at a time as
// "VTBL" commands under the boot loader's "..."/RepPack/OK/RepBlock protocol.
#include <cstring>

#include "comm/runtime.h"
#include "engine/command_channel.h"
#include "engine/device_table.h"
#include "engine/download_texts.h"
#include "engine/downloads.h"
#include "engine/exchange_limits.h"
#include "engine/firmware_facts.h"
#include "engine/hex_text.h"
#include "engine/identification.h"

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
// Pause before the empty record that closes a download "VTFL\r" did not.
constexpr int kFinishRetryMs = 200;

enum PairResult {
    kPairTaken = 0,
    kPairSendFailed = -1,
    kPairTypeError = -2,
    kPairReplyError = -3,
    kPairRepeated = -4,
    kPairUnanswered = -5,  // a record's sends got no reply in time; reported as a sending error
};

// How one attempt at a pair ended.
struct PairAttempt {
    int result = kPairTaken;
    bool recordATaken = false;
    // No usable answer: silence, or a reply that is none of the boot
    // loader's. RepPack and RepBlock are answers, however many.
    bool Unanswered() const { return result == kPairUnanswered || result == kPairReplyError; }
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
bool SendLineRecord(CommandLink& port, const Record& record, char* reply, int capacity) {
    // Three sends of the same record when no reply came in time.
    char command[4 + kRecordDigits + 2];
    std::strcpy(command, "VTBL");
    std::strcat(command, record.digits + (record.digits[0] != '\0' ? 2 : 0));
    std::strcat(command, "\r");
    std::memset(reply, 0, capacity);
    return ExchangeRetry(port, command, reply, capacity, kReplyLimitMs, kReplyLimitMs) >= 0;
}

bool TypeIsSendable(const Record& record) {
    char type = record.digits[1];
    return record.digits[0] == '0' && (type == '0' || type == '1' || type == '2');
}

// Sends one record until the boot loader takes it. lastReply receives the
// reply that ended the sends.
int SendRecord(CommandLink& port, const Record& record, bool isSecond, char* reply, int capacity) {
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
        if (!SendLineRecord(port, record, reply, capacity)) {
            return kPairUnanswered;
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

PairAttempt SendLinePair(CommandLink& port, const Record& a, const Record& b) {
    char reply[kShortReplySize];
    PairAttempt attempt;
    for (int rounds = 0;;) {
        attempt.result = SendRecord(port, a, false, reply, sizeof reply);
        if (attempt.result < 0) {
            return attempt;
        }
        attempt.recordATaken = true;
        attempt.result = SendRecord(port, b, true, reply, sizeof reply);
        if (attempt.result < 0) {
            return attempt;
        }
        if (std::strstr(reply, "RepBlock\r") == nullptr) {
            attempt.result = kPairTaken;
            return attempt;
        }
        if (++rounds >= kBlockRounds) {
            attempt.result = kPairRepeated;
            return attempt;
        }
    }
}

bool IsInformationRecord(const Record& record) {
    return std::strncmp(record.digits + 2, "FFF1", 4) == 0;
}

// What the record loop gives up on: whether the adapter may still hold
// the whole file.
class LastPairTolerance {
  public:
    // A boot loader may restart as soon as it takes the information record,
    // and so never answer it: a last pair whose second record is the
    // information record may then go unanswered. Anything else the adapter
    // says, a refusal or a record it cannot take, fails the last pair as any.
    void Take(const PairAttempt& attempt) {
        answered_ = answered_ || !attempt.Unanswered();
        recordATaken_ = recordATaken_ || attempt.recordATaken;
    }
    bool Holds(const Record& b) const {
        return !answered_ && recordATaken_ && IsInformationRecord(b);
    }
    void Reset() { *this = LastPairTolerance(); }

  private:
    bool answered_ = false;
    bool recordATaken_ = false;
};

enum class RecordsSent { kAll, kLastPairUnanswered, kGaveUp };

// kGaveUp when the loop gave up or a stop was requested.
RecordsSent SendRecords(Job& job) {
    Record a;
    Record b;
    int position = 0;
    int linesSent = 0;
    int failures = 0;
    bool resend = false;
    LastPairTolerance tolerance;
    for (;;) {
        if (job.StopRequested()) {
            return RecordsSent::kGaveUp;
        }
        if (!resend) {
            if (position >= job.firmwareSize) {
                return RecordsSent::kAll;
            }
            position = TakeRecord(job, position, a);
            // A last record without a partner is not sent.
            if (position >= job.firmwareSize) {
                return RecordsSent::kAll;
            }
            position = TakeRecord(job, position, b);
            tolerance.Reset();
        }
        const PairAttempt attempt = SendLinePair(job.port, a, b);
        tolerance.Take(attempt);
        if (attempt.result >= 0) {
            linesSent += 2;
            failures = 0;
            resend = false;
            job.RecordProgress(linesSent);
            continue;
        }
        if (attempt.result == kPairRepeated) {
            job.TextWithNumber(kRepeatError, linesSent);
            break;
        }
        job.TextWithNumber(attempt.result == kPairTypeError    ? kTypeError
                           : attempt.result == kPairReplyError ? kReplyError
                                                               : kTextSendingError,
                           linesSent);
        if (++failures >= kAttemptsPerPair) {
            break;
        }
        resend = true;
    }
    const bool lastPair = position >= job.firmwareSize;
    return lastPair && tolerance.Holds(b) ? RecordsSent::kLastPairUnanswered : RecordsSent::kGaveUp;
}

// False only when the empty record went unanswered or "VTFL\r" then failed.
bool FinishWithEmptyRecord(CommandLink& port, int limitMs) {
    static const char kEmptyRecord[] =
        "VTBLFFF1"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000"
        "000000000000000000000000000000000"
        "F\r";
    static_assert(sizeof kEmptyRecord - 1 == 139, "empty record is 139 characters");
    char reply[kShortReplySize] = {};
    if (Exchange(port, kEmptyRecord, reply, sizeof reply, limitMs, limitMs) < 0) {
        return false;
    }
    // Any answer but "OK" ends the download as it stands; only silence fails.
    if (std::strstr(reply, "OK") == nullptr) {
        return true;
    }
    std::memset(reply, 0, sizeof reply);
    Exchange(port, "VTFL\r", reply, sizeof reply, kReplyLimitMs, kReplyLimitMs);
    return std::strstr(reply, "OK") != nullptr;
}

// The file's kind from its model code, checked against the kinds the line
// updates, and its version. False after the failure text; nothing has been
// sent.
bool TakeFileKind(Job& job) {
    const FirmwareFacts facts = FactsOfParsedFile(job.file, kFamilyLine, job.product);
    if (facts.kind == kKindNone) {
        job.Text(kTextFormatError);
        return false;
    }
    if (!AcceptsLineFileKind(job.product, facts.kind)) {
        job.Text(kTextFileInvalid);
        return false;
    }
    if (!facts.hasVersion) {
        job.Text(kTextFormatError);
        return false;
    }
    job.file.fileKind = facts.kind;
    job.file.fileVersion = facts.version;
    return true;
}

}  // namespace

int LineDownloadRecords(const uint8_t* firmware, int firmwareSize) {
    char digits[kRecordDigits + 1];
    int records = 0;
    for (int position = 0; position < firmwareSize; ++records) {
        position = NextHexLine(firmware, firmwareSize, position, digits, sizeof digits);
    }
    return records;
}

bool LineDownload(Job& job) {
    if (!TakeFileKind(job)) {
        return false;
    }
    CommandLink& port = job.port;
    char reply[kLongReplySize] = {};
    if (Exchange(port, "ATI\r", reply, sizeof reply, kReplyLimitMs, kReplyLimitMs) < 0) {
        job.Text(kTextPowerOnAgain);
        return false;
    }
    job.Progress(3);
    if (std::strstr(reply, "ELM327 ") != nullptr) {
        job.knownModel = true;
        if (job.product.versionReadouts) {
            DeviceVersionReadout(job, job.file.fileKind);
        }
    } else {
        job.knownModel = false;
        std::memset(reply, 0, sizeof reply);
        if (Exchange(port, "VTUPDT03\r", reply, sizeof reply, kReplyLimitMs, kReplyLimitMs) < 0 ||
            std::strstr(reply, "OK") == nullptr) {
            job.Text(kConnectionError);
            job.Text(kTextPowerOnAgain);
            return false;
        }
    }
    job.Text(kTextDeviceConnectionOk);
    job.Progress(4);

    if (job.knownModel) {
        if (!IdentifyProduct(job, job.file.fileKind)) {
            job.Text(kTextModelMismatch);
            return false;
        }
        bool elmAllowed = false;
        for (int attempt = 0; attempt < job.product.elmCheckAttempts && !elmAllowed; ++attempt) {
            elmAllowed = CheckElmVersion(job);
        }
        if (!elmAllowed) {
            job.Text(kElmTooNew);
            return false;
        }
        if (!VersionGate(job, job.file.fileKind, job.file.fileVersion)) {
            return false;
        }
    }

    std::memset(reply, 0, sizeof reply);
    if (ExchangeRetry(port, "VTUPDT03\r", reply, sizeof reply, kReplyLimitMs, kReplyLimitMs) < 0) {
        job.Text(kStartFailed);
        return false;
    }
    job.Progress(5);

    const RecordsSent sent = SendRecords(job);
    if (sent == RecordsSent::kGaveUp) {
        job.Text(kStopFailed);
        return false;
    }
    job.unconfirmed = sent == RecordsSent::kLastPairUnanswered;
    job.Progress(99);

    std::memset(reply, 0, sizeof reply);
    bool finished = SendCommand(port, "VTFL\r", kReplyLimitMs) &&
                    ReadUntilPrompt(port, reply, sizeof reply, kReplyLimitMs) >= 0 &&
                    std::strncmp(reply, "OK", 2) == 0;
    if (!finished) {
        SleepMs(kFinishRetryMs);
        if (!FinishWithEmptyRecord(port, job.product.emptyRecordLimitMs)) {
            job.Text(kStopFailed);
            return false;
        }
    }
    if (job.knownModel) {
        if (job.product.adjustment == ElmAdjustment::kAfterIdentifiedDownload) {
            AdjustElmVersion(job, job.adapterKind);
        }
        if (job.product.versionReadouts) {
            DeviceVersionReadout(job, job.file.fileKind);
        }
    }
    return true;
}

}  // namespace zentrik
