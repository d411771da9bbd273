// The older product line: its adapters (kinds 0 to 4, updated only when
// they are kind 0 or 4), the line format with CR LF line ends alone, its own
// record counting, ELM327 limits and version adjustment, and no Read job.
// Its programs make their engine as UpdateEngine engine(LegacyProductLine()).
#pragma once

#include "engine/product_line.h"

namespace zentrik {

const ProductLine& LegacyProductLine();

}  // namespace zentrik
