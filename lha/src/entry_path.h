// Turning stored path bytes into folder and name. Level 0 keeps the whole
// path in one field with '\' (sometimes '/'); levels 1 and 2 end each folder
// with 0xFF. Names from Japanese Windows are Shift-JIS, whose second bytes
// may be 0x5C ('\'), so such names are split pair by pair.
#pragma once

#include <string>
#include <vector>

namespace cleavix::lha {

struct PathParts {
    std::vector<std::string> components;
    bool absolute = false;  // began at a root, or with a drive such as "C:"
};

// Appends the components of `raw` to parts. `first` marks the start of the
// stored path, where a root or drive counts as absolute. '/' and 0xFF always
// separate; '\' only when `backslashSeparates` (a Unix name may hold one).
void SplitStoredPath(const std::string& raw, bool first, bool backslashSeparates, PathParts* parts);

bool IsValidUtf8(const std::string& s);

}  // namespace cleavix::lha
