/*
 * Creates one directory with mode 0777, reduced by the process umask.
 */
#include <sys/stat.h>

#include "comm/runtime.h"

namespace zentrik {

bool MakeDirectory(const char* path) {
    return ::mkdir(path, 0777) == 0;
}

}  // namespace zentrik
