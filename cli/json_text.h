// JSON string output for the event stream: bytes are written as they are,
// with quotes, backslashes and every control or non-ASCII byte escaped, so
// each object stays on one line and the stream is always valid UTF-8.
#pragma once

#include <cstdio>
#include <string>

namespace zentrik::cli {

// Appends text as a quoted JSON string. A byte of 0x80 or above becomes
// \u00XX, so a reader that maps code points back to bytes gets the exact text.
void AppendJsonString(std::string& out, const char* text);

// The same, written to a stream.
void WriteJsonString(std::FILE* out, const char* text);
// The same, appended to out.
void AppendJsonString(std::string& out, const char* text);

}  // namespace zentrik::cli
