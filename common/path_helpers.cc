#include "common/path_helpers.h"

namespace cleavix {

std::string BaseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirectoryPart(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // A file directly under the root lives in "/", not in the current folder.
    return std::string(path.substr(0, slash + 1));
}

}  // namespace cleavix
