// The processor time this process has used so far, all its threads together.
#pragma once

namespace zentrik::bench {

double ProcessCpuSeconds();

}  // namespace zentrik::bench
