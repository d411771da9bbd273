/*
 * Reads this process's resident size from /proc/self/statm and counts its open descriptors by
 * listing /proc/self/fd; a directory that cannot be opened gives 0.
 */
#include <dirent.h>
#include <unistd.h>

#include <fstream>

#include "bench/process_stats.h"

namespace zentrik::bench {

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // statm gives pages, so 2500 resident pages of 4096 bytes give 2500 * 4 = 10000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenHandles() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
        count -= 3;  // ".", ".." and the directory's own descriptor
    }
    return count;
}

const char* HandleNoun() {
    return "descriptors";
}

}  // namespace zentrik::bench
