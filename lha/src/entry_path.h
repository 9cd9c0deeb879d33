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
    bool drive = false;  // began with a drive such as "C:", also after a root
};

// Appends the components of `raw` to parts; empty components (a root, doubled
// separators) are dropped. `first` marks the start of the stored path, where
// a drive is noted. '/' and 0xFF always separate; '\' only when
// `backslashSeparates` (a Unix name may hold one).
void SplitStoredPath(const std::string& raw, bool first, bool backslashSeparates, PathParts* parts);

bool IsValidUtf8(const std::string& s);

// The first and second bytes of a Shift-JIS (code page 932) pair.
bool IsSjisLead(unsigned char c);
bool IsSjisTrail(unsigned char c);

// Old DOS archivers stored names in capitals: when no component holds a
// small ASCII letter, the capitals become small, as other readers show such
// names. Bytes of Shift-JIS pairs (in names that are not UTF-8) are kept.
void LowerCaseCapitalNames(std::vector<std::string>* components);

}  // namespace cleavix::lha
