#include "work_folder.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/system_facts.h"

namespace cleavix {
namespace {

// mkdtemp's six characters.
constexpr std::size_t kUniqueLength = 6;
// A new folder lost to another job's clean-up between its making and its
// lock is made again; that takes two such jobs starting in the same
// instant, so a few tries are plenty.
constexpr int kMakeAttempts = 8;

bool HasWorkFolderName(const std::string& name) {
    const std::size_t prefix = std::strlen(kWorkFolderPrefix);
    return name.size() == prefix + kUniqueLength && name.compare(0, prefix, kWorkFolderPrefix) == 0;
}

}  // namespace

void RemoveAbandonedWorkFolders(FileSystem& files, const std::string& parent) {
    std::vector<std::string> names;
    if (!files.ListFolder(parent, &names).ok()) return;
    for (const std::string& name : names) {
        if (!HasWorkFolderName(name)) continue;
        const std::string path = parent + name;
        const FileInfo info = files.Lstat(path);
        if (!info.isDirectory || info.isSymlink) continue;
        // The lock is had only when its holder is gone; it is kept while
        // the folder goes, so that nobody takes the folder up meanwhile.
        OpenResult<FolderLock> lock = files.LockFolder(path);
        if (!lock.ok()) continue;
        (void)files.RemoveTree(path);  // what stays is tried again next time
    }
}

WorkFolder::WorkFolder(FileSystem& files, const std::string& parent) : files_(files) {
    RemoveAbandonedWorkFolders(files_, parent);
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        std::string made;
        const IoStatus status = files_.MakePrivateFolder(parent + kWorkFolderPrefix, &made);
        if (!status.ok()) {
            error_ = status.error;
            return;
        }
        OpenResult<FolderLock> lock = files_.LockFolder(made);
        // Another job's clean-up took it, or holds it while it does.
        if (!lock.ok() && (lock.error == ENOENT || lock.error == EWOULDBLOCK)) {
            error_ = lock.error;
            continue;
        }
        // Where no lock can be had, no clean-up can have one either, so
        // the folder is safe without.
        path_ = made;
        lock_ = std::move(lock.file);
        error_ = 0;
        return;
    }
}

WorkFolder::~WorkFolder() {
    if (!made()) return;
    // Links are removed as links, never what they point at.
    (void)files_.RemoveTree(path_);  // a failure leaves it to the next job's clean-up
    lock_.reset();
}

IoStatus WorkFolder::Link(const std::string& target, const std::string& name) {
    std::string absolute = target;
    if (absolute.empty() || absolute.front() != '/') {
        int error = 0;
        const std::string folder = CurrentFolder(&error);
        if (folder.empty()) return {error};
        if (absolute.rfind("./", 0) == 0) absolute.erase(0, 2);
        absolute.insert(0, folder);
    }
    return files_.MakeSymlink(absolute, path_ + name);
}

}  // namespace cleavix
