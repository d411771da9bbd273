// Why a device would not open, asked without opening it (an open raises the
// modem lines, which resets some adapters): access() for the reason, stat()
// and the user and group databases for the advice.
#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/open_hint.h"
#include "devices/port_list.h"

namespace zentrik::cli {
namespace {

// The reentrant lookups: several links' workers may fail at once.
struct UserEntry {
    passwd entry;
    std::vector<char> text = std::vector<char>(16384);
    bool found = false;
    explicit UserEntry(uid_t uid) {
        passwd* result = nullptr;
        found =
            getpwuid_r(uid, &entry, text.data(), text.size(), &result) == 0 && result != nullptr;
    }
};

std::string UserName(uid_t uid) {
    const UserEntry user(uid);
    return user.found ? user.entry.pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    group entry;
    group* result = nullptr;
    std::vector<char> text(16384);
    return getgrgid_r(gid, &entry, text.data(), text.size(), &result) == 0 && result != nullptr
               ? entry.gr_name
               : std::to_string(gid);
}

// Whether the group database lists the user in gid (primary group included).
bool MemberOf(gid_t gid) {
    const UserEntry user(geteuid());
    if (!user.found) {
        return false;
    }
    const gid_t primary = user.entry.pw_gid;
    if (primary == gid) {
        return true;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(user.entry.pw_name, primary, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (getgrouplist(user.entry.pw_name, primary, groups.data(), &count) < 0) {
            return false;
        }
    }
    groups.resize(static_cast<size_t>(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

bool SessionHas(gid_t gid) {
    if (getegid() == gid) {
        return true;
    }
    const int count = getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

}  // namespace

std::vector<std::string> OpenHint(const CheckedLink& link) {
    if (!link.Serial()) {
        return {};
    }
    const std::string& device = link.parsed.address;
    if (access(device.c_str(), R_OK | W_OK) == 0) {
        return {};  // refused for another reason (busy, not a serial line): the text says so
    }
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        return MissingDeviceHint(device, devices::ListPorts());
    }
    struct stat facts;
    if (error != EACCES || stat(device.c_str(), &facts) != 0) {
        return {};
    }
    DeviceAccess access;
    access.device = device;
    access.owner = UserName(facts.st_uid);
    access.group = GroupName(facts.st_gid);
    access.mode = facts.st_mode & 07777;
    access.groupIsRoot = facts.st_gid == 0;
    access.memberOfGroup = MemberOf(facts.st_gid);
    access.sessionHasGroup = SessionHas(facts.st_gid);
    return PermissionHint(access);
}

}  // namespace zentrik::cli
