#include "engine/downloads.h"

// Placeholder until the download lands.
namespace zentrik {
int BlockDownload(Job&) { return -1; }
}  // namespace zentrik
