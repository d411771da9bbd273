/*
 * Carries out a single question to the adapter: send it, read to the prompt, strip the echoed
 * command, and match a reply head from a table ended by a null head.
 */
#include "engine/adapter_query.h"

#include <cstring>

#include "engine/command_channel.h"
#include "engine/exchange_limits.h"
#include "engine/hex_text.h"

namespace zentrik {

void QueryToPrompt(CommandLink& port, const char* command, char* reply, int capacity) {
    // The reply is emptied first, so a failed send leaves empty text.
    reply[0] = '\0';
    if (!SendCommand(port, command, kReplyLimitMs)) {
        return;
    }
    ReadUntilPrompt(port, reply, capacity, kReplyLimitMs);
}

const char* AfterEcho(const char* reply, const char* command) {
    return SkipPrefix(reply, command, 255);
}

void CutEcho(char* reply, const char* command) {
    const char* rest = AfterEcho(reply, command);
    // memmove handles the overlapping copy, and the +1 carries the terminator along.
    std::memmove(reply, rest, std::strlen(rest) + 1);
}

bool StartsWith(const char* text, const char* head) {
    return std::strncmp(text, head, std::strlen(head)) == 0;
}

const ReplyHead* MatchHead(const ReplyHead* heads, const char* text, const ProductLine& product) {
    for (const ReplyHead* h = heads; h->head != nullptr; ++h) {
        if (h->dashedMc && !product.acceptsDashedMc) {
            continue;
        }
        if (StartsWith(text, h->head)) {
            return h;
        }
    }
    return nullptr;
}

}  // namespace zentrik
