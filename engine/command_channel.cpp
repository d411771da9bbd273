#include "engine/command_channel.h"

// Placeholder until the command channel lands.
namespace zentrik {
int Exchange(Port&, const char*, char*, int, int, int) { return -1; }
int ExchangeLine(Port&, const char*, char*, int, int, int) { return -1; }
int ExchangeRetry(Port&, const char*, char*, int, int, int) { return -1; }
int SendCommand(Port&, const char*, int) { return -1; }
int ReadUntilPrompt(Port&, char*, int, int) { return -1; }
int ReadUntilPromptTimed(Port&, char*, int, int) { return -1; }
int ReadLine(Port&, char*, int, int) { return -1; }
}  // namespace zentrik
