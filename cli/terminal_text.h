// Engine texts for a person reading a terminal or a log file: line ends
// become the platform's own, and bytes that a terminal would act on (escape
// sequences, bells, backspaces) are shown as \xNN instead. Part of a version
// text comes from the adapter, so it is not trusted.
#pragma once

#include <string>

namespace zentrik::cli {

// Appends text; '\n' ends a line ("\r\n" too) and becomes lineEnd, a '\r'
// of its own is left out (replies from the adapter end in "\r\r" before the
// engine's "\r\n"). Returns true when the output now stands at the start of
// a line, or atLineStart when text is empty.
bool AppendTerminalText(std::string& out, const char* text, bool atLineStart, const char* lineEnd);

}  // namespace zentrik::cli
