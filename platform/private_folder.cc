#include "platform/private_folder.h"

#include <unistd.h>

#include <cstdlib>

namespace cleavix {

std::string MakePrivateFolder(const std::string& parent) {
    std::string pattern = parent + ".cleavix-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern + "/";
}

int RemoveEmptyFolder(const std::string& folder) {
    return rmdir(folder.c_str()) == 0 ? 0 : 1;
}

int MakeSymbolicLink(const std::string& target, const std::string& link) {
    return symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1;
}

}  // namespace cleavix
