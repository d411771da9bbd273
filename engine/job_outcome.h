// How the engine's operations end, as values a front end can act on. The
// texts that say the same to a person still go through the callback.
#pragma once

namespace zentrik {

// Why OpenLink gave no slot.
enum class LinkFailure {
    kNone,
    kNoFreeSlot,           // "**Failed** Not enough memory!\r\n"
    kMalformedConnection,  // "**Failed** Port parameter error!\r\n"
    kPathTooLong,          // "**Failed** Firmware file path is too long!\r\n"
    kCannotOpen,           // "**Failed** Port connection error!\r\n"
};

// The text OpenLink reports for the failure ("" for kNone).
const char* LinkFailureText(LinkFailure failure);

struct OpenLinkResult {
    int slot = -1;
    LinkFailure failure = LinkFailure::kNone;
    bool Opened() const { return slot >= 0; }
};

enum class UpdateOutcome {
    kFinished,  // "File download finished!\r\n" was reported
    // Reported too, but the adapter never answered the last pair of a line
    // download, whose second record is the file's information record (a boot
    // loader may restart on taking it): a readout afterwards can confirm it.
    kFinishedUnconfirmed,
    kFailed,   // the last "**Failed** ..." text says why
    kStopped,  // a stop request ended the download (its failure texts were reported)
};

// How a read job ended.
struct ReadOutcome {
    int versionsShown = 0;  // version texts shown: 0, 1 or 2 (0 on a line without the Read job)
    bool stopped = false;   // a stop request came before it ended
};

// The two jobs a front end runs on an open link.
enum class JobKind { kUpdate, kRead };

// "File download finished!\r\n" was reported.
inline bool Finished(UpdateOutcome outcome) {
    return outcome == UpdateOutcome::kFinished || outcome == UpdateOutcome::kFinishedUnconfirmed;
}

}  // namespace zentrik
