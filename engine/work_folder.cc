#include "work_folder.h"

#include <utility>

#include "platform/private_folders.h"
#include "platform/system_facts.h"

namespace cleavix {

void RemoveAbandonedWorkFolders(FileSystem& files, const std::string& parent) {
    RemoveAbandonedPrivateFolders(files, parent, kWorkFolderPrefix);
}

WorkFolder::WorkFolder(FileSystem& files, const std::string& parent) : files_(files) {
    RemoveAbandonedWorkFolders(files_, parent);
    PrivateFolder made;
    const IoStatus status = MakeMarkedPrivateFolder(files_, parent + kWorkFolderPrefix, &made);
    error_ = status.error;
    path_ = std::move(made.path);
    lock_ = std::move(made.lock);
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
