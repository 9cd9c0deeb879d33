#include "work_folder.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace cleavix {

WorkFolder::WorkFolder(FileSystem& files, const std::string& parent) : files_(files) {
    std::string made;
    const IoStatus status = files_.MakePrivateFolder(parent + ".cleavix-rebuild-", &made);
    if (status.ok()) {
        path_ = made;
    } else {
        error_ = status.error;
    }
}

WorkFolder::~WorkFolder() {
    if (!made()) return;
    // Unlinking a link removes the link alone, never what it points at.
    std::vector<std::string> names;
    if (files_.ListFolder(path_, &names).ok()) {
        for (const std::string& name : names) (void)files_.Delete(path_ + name);
    }
    (void)files_.RemoveFolder(path_);
}

IoStatus WorkFolder::Link(const std::string& target, const std::string& name) {
    std::string absolute = target;
    if (absolute.empty() || absolute.front() != '/') {
        std::vector<char> cwd(4096);
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE) return {errno};
            cwd.resize(cwd.size() * 2);
        }
        std::string folder = cwd.data();
        if (folder.back() != '/') folder += '/';
        if (absolute.rfind("./", 0) == 0) absolute.erase(0, 2);
        absolute.insert(0, folder);
    }
    return files_.MakeSymlink(absolute, path_ + name);
}

}  // namespace cleavix
