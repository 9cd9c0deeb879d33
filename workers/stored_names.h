#pragma once
// The names the chosen files take inside the archive. The archive holds no
// folders, so two chosen files with one base name would meet on extraction.

#include <string>
#include <vector>

namespace cleavix {

// One name per path, in the same order: the path's base name, unless an
// earlier path already took it, or it is the archive's own name (which the
// extraction would find taken by the archive itself). Such a name gets
// " (2)", " (3)", ... before its extension: "notes.txt" becomes
// "notes (2).txt".
std::vector<std::string> StoredNames(const std::vector<std::string>& paths);

}  // namespace cleavix
