// The little the tools need to know about their standard streams, and the
// one way events reach them.
#pragma once

#include <cstddef>
#include <cstdio>

namespace zentrik::cli {

// True when stream is attached to a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// Writes '\n' as it is, without the text-mode "\r\n" of Windows, so that
// machine-read output is the same on every platform.
void UseBinaryOutput(std::FILE* stream);

// How a line of plain text ends on this platform: "\r\n" on Windows, "\n"
// elsewhere. Machine-read output (JSON) always ends its lines with '\n'.
extern const char kLineEnd[];

// Where a front end's events go. Each Write is one whole event (a text
// line, a JSON object, a redraw of the progress bar), handed on in one piece.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void Write(const char* bytes, size_t count) = 0;
};

// A standard stream's file: one system call per Write, whatever the file is
// (a terminal, a console, a pipe, a file, the null device), where the C
// library would write an unbuffered stream a piece or a byte at a time.
// What the stream itself still holds goes first.
class StreamSink : public OutputSink {
  public:
    explicit StreamSink(std::FILE* stream) : stream_(stream) {}
    void Write(const char* bytes, size_t count) override;

  private:
    std::FILE* stream_;
};

}  // namespace zentrik::cli
