#include "settings_location.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace cleavix {

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string WithSlash(std::string_view folder) {
    std::string result(folder);
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
    // A process without HOME (a service, a stripped environment) still has
    // a home folder in the user database.
    if (const passwd* entry = getpwuid(getuid()); entry && IsAbsolute(entry->pw_dir)) {
        return entry->pw_dir;
    }
    return {};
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

FolderTightening TightenFolder(const std::string& folder) {
    // Without its final '/', which would have a link there followed.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat info {};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0) return FolderTightening::Unchanged;
    if (S_ISLNK(info.st_mode)) return FolderTightening::Link;
    if (!S_ISDIR(info.st_mode)) return FolderTightening::Unchanged;
    // The mode is changed on the folder opened, never by its name: a link
    // put in its place meanwhile is met as a link, not followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return FolderTightening::Link;
        return (info.st_mode & 07077) == 0 ? FolderTightening::Unchanged : FolderTightening::Failed;
    }
    FolderTightening result = FolderTightening::Unchanged;
    if (::fstat(fd, &info) != 0) {
        result = FolderTightening::Failed;
    } else if (const mode_t mode = info.st_mode & 07777; (mode & ~mode_t{0700}) != 0) {
        result =
            ::fchmod(fd, mode & 0700) == 0 ? FolderTightening::Tightened : FolderTightening::Failed;
    }
    ::close(fd);
    return result;
}

}  // namespace cleavix
