#include "safe_folder.h"

#include <cerrno>

#include "os.h"

namespace cleavix::lha {

std::vector<std::string> FolderComponents(const std::string& folder) {
    std::vector<std::string> parts;
    for (size_t at = 0; at < folder.size();) {
        size_t end = folder.find('/', at);
        if (end == std::string::npos) end = folder.size();
        std::string part = folder.substr(at, end - at);
        if (!part.empty() && part != ".") parts.push_back(part);
        at = end + 1;
    }
    return parts;
}

int OpenFolderBeneath(int base, const std::vector<std::string>& components, bool create,
                      std::vector<std::string>* made, int* fd) {
    Os& os = CurrentOs();
    OpenHow how;
    how.folder = true;
    how.noFollow = true;
    int dir = -1;
    if (const int error = os.Duplicate(base, &dir)) return error;
    std::string path;
    for (const std::string& c : components) {
        path += c + "/";
        int next = -1;
        int error = os.Open(dir, c, how, &next);
        if (error == ENOENT && create) {
            // Made with every permission the umask allows; the stored mode
            // of a folder is applied once its contents are in.
            const int making = os.MakeFolder(dir, c, 0777);
            if (making == 0) {
                if (made != nullptr) made->push_back(path);
            } else if (making != EEXIST) {
                (void)os.Close(dir);  // only read
                return making;
            }
            error = os.Open(dir, c, how, &next);
        }
        (void)os.Close(dir);  // only read
        if (error != 0) return error;
        dir = next;
    }
    *fd = dir;
    return 0;
}

}  // namespace cleavix::lha
