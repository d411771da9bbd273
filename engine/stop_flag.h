// Process-wide stop request, read by the download loops before each record.
// Once set it stays set for the rest of the run.
#pragma once

namespace zentrik {

void RequestStop();
bool StopRequested();

}  // namespace zentrik
