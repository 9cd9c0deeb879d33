#include "launch.h"

#include "common/path_helpers.h"

namespace cleavix {
namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The name under which folder lists name: name itself when listed so, else a
// listed name that differs only in letter case (a case-folding file system
// such as a FAT memory card), else name unchanged.
std::string ListedName(FileSystem& files, const std::string& folder, const std::string& name) {
    if (name == "." || name == "..") return name;
    std::vector<std::string> listed;
    if (!files.ListFolder(folder.empty() ? "./" : folder, &listed).ok()) return name;
    std::string folded;
    for (const std::string& entry : listed) {
        if (entry == name) return name;
        if (folded.empty() && SameIgnoringAsciiCase(entry, name)) folded = entry;
    }
    return folded.empty() ? name : folded;
}

}  // namespace

bool ExpandLongPath(FileSystem& files, std::string_view shortPath, std::string& longPath,
                    std::size_t capacity) {
    const std::string path(shortPath);
    if (path.empty() || !files.Stat(path).exists()) return false;
    std::string result;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string name = path.substr(start, end - start);
        if (!name.empty()) {
            result += ListedName(files, result, name);
            if (!files.Stat(result).exists()) return false;
        }
        if (slash == std::string::npos) break;
        result += '/';
        start = slash + 1;
    }
    if (result.size() >= capacity) return false;
    longPath = result;
    return true;
}

void ClassifyCommandLine(FileSystem& files, const std::vector<std::string>& arguments,
                         LaunchRequest& launch) {
    if (arguments.empty()) {
        launch.state = kLaunchNone;
        return;
    }
    if (arguments.size() == 1) {
        const std::string name = BaseName(arguments[0]);
        if (name == "info.set" || name == "INFO.SET") {
            // When the expansion fails the join still gets the path as given,
            // and reports the missing file itself.
            if (!ExpandLongPath(files, arguments[0], launch.path, kPathCapacity)) {
                launch.path = arguments[0];
            }
            launch.state = kLaunchJoin;
            return;
        }
    }
    launch.state = kLaunchSplit;
    launch.arguments = arguments;
    launch.path.clear();
    for (const std::string& argument : arguments) {
        if (!launch.path.empty()) launch.path += ' ';
        launch.path += argument;
    }
}

LaunchDialog ClassifyDroppedPath(std::string_view path, LaunchRequest& launch) {
    launch.path = std::string(path);
    if (BaseName(path) == "info.set") {
        launch.state = kLaunchJoin;
        return LaunchDialog::kJoin;
    }
    launch.state = kLaunchDropped;
    return LaunchDialog::kSplit;
}

}  // namespace cleavix
