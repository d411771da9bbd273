#include "engine/downloads.h"

// Placeholder until the download lands.
namespace zentrik {
int Download11xx(Job&) { return -1; }
}  // namespace zentrik
