// Terminal settings of a raw serial line on Linux, shared by the serial
// transport and the simulated adapter's pty.
#pragma once

#include <asm/termbits.h>

namespace zentrik {

// The classic speed code for a rate in the standard table, which every tool
// (Wine's serial driver among them) understands; BOTHER (the rate given as a
// plain number) only for other rates.
tcflag_t SpeedCode(int rate);

// Raw 8N1 at rate: no echo, no line editing, no character translation, no
// flow control, modem lines ignored.
void MakeRawLine(termios2& line, int rate);

}  // namespace zentrik
