#include "settings_location.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/file_system.h"
#include "platform/home_folder.h"

namespace cleavix {

namespace {

constexpr unsigned kOwnerBits = 0700;
// Every bit but the owner's: the group's and others' access, set-id, sticky.
constexpr unsigned kOpenToOthers = 07077;

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string WithSlash(std::string_view folder) {
    std::string result(folder);
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

}  // namespace

std::string SettingsFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(config)) {
        return WithSlash(config) + "cleavix/";
    }
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    return WithSlash(home) + ".config/cleavix/";
}

std::string SettingsFilePath() {
    const std::string folder = SettingsFolder();
    return folder.empty() ? folder : folder + kSettingsFileName;
}

FolderTightening TightenFolder(FileSystem& fs, const std::string& folder) {
    // Without its final '/', which would have a link there followed.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return FolderTightening::kUnchanged;
    const FileInfo named = fs.Lstat(path);
    if (!named.exists()) return FolderTightening::kUnchanged;
    if (named.isSymlink) return FolderTightening::kLink;
    if (!named.isDirectory) return FolderTightening::kUnchanged;
    // The mode is changed on the folder opened, never by its name: a link
    // put in its place meanwhile is met as a link, not followed.
    const OpenResult<FolderHandle> opened = fs.OpenFolder(path);
    if (!opened.ok()) {
        if (opened.error == ELOOP) return FolderTightening::kLink;
        return (named.mode & kOpenToOthers) == 0 ? FolderTightening::kUnchanged
                                                 : FolderTightening::kFailed;
    }
    const FileInfo info = opened.file->Stat();
    if (!info.exists()) return FolderTightening::kFailed;
    if ((info.mode & kOpenToOthers) == 0) return FolderTightening::kUnchanged;
    return opened.file->ChangeMode(info.mode & kOwnerBits).ok() ? FolderTightening::kTightened
                                                                : FolderTightening::kFailed;
}

}  // namespace cleavix
