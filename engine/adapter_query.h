// Asking a running adapter one question: send the command, read the reply to
// the prompt, step over the echo. Shared by identification, the version gate
// and the version readouts.
#pragma once

#include "engine/command_link.h"
#include "engine/device_table.h"
#include "engine/product_line.h"

namespace zentrik {

// Sends command and reads the reply to '>' (CR and LF dropped) into reply. A
// silent or failing link leaves an empty or partial reply, which the callers'
// comparisons then refuse; so the result is not returned.
void QueryToPrompt(CommandLink& port, const char* command, char* reply, int capacity);

// The reply after the adapter's echo of command.
const char* AfterEcho(const char* reply, const char* command);
// Moves the reply after the echo to the start of the buffer.
void CutEcho(char* reply, const char* command);

bool StartsWith(const char* text, const char* head);

// The first head of heads (ended by a null head) that text begins with;
// heads for "Zentrik-MC" count only on lines that accept it. Null if none.
const ReplyHead* MatchHead(const ReplyHead* heads, const char* text, const ProductLine& product);

}  // namespace zentrik
