#include "tests/support/read_only_folder.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cleavix {

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    if (geteuid() != 0) {
        chmod(folder.c_str(), 0555);
    } else if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        mounted_ = true;
        (void)mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (mounted_) umount(folder_.c_str());
    chmod(folder_.c_str(), 0755);
}

bool ReadOnlyFolder::holds() const {
    return access(folder_.c_str(), W_OK) != 0;
}

}  // namespace cleavix
