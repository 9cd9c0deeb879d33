// Short report lines of the file-level operations.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace cleavix::lha {

inline void AddLine(std::string* report, const std::string& what, const char* why) {
    if (report == nullptr) return;
    *report += what;
    *report += ": ";
    *report += why;
    *report += '\n';
}

inline const char* ErrnoText() {
    return std::strerror(errno);
}

}  // namespace cleavix::lha
