/*
 * Creates one directory; false when _mkdir fails, including when the path exists.
 */
#include <direct.h>

#include "comm/runtime.h"

namespace zentrik {

bool MakeDirectory(const char* path) {
    return ::_mkdir(path) == 0;
}

}  // namespace zentrik
