// The older product line's engine: only the line format and the line
// download, its own record counting and version adjustment, no Read job.
#pragma once

#include "engine/update_engine.h"

namespace zentrik {

class LegacyUpdateEngine : public UpdateEngine {
  public:
    LegacyUpdateEngine();
    void RunUpdate(int slot) override;
    // The older program has no read job.
    void ReadVersions(int) override {}

  private:
    // The adjustment after a download uses the kind of the last identified
    // adapter, also when this job's adapter was in its boot loader.
    int lastAdapterKind_ = 0;
};

}  // namespace zentrik
