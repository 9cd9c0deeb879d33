// Folders beneath an extraction's destination, opened one component at a
// time relative to the destination's descriptor, never through a symbolic
// link: a link planted where a stored folder goes stops the entry instead of
// leading it elsewhere.
#pragma once

#include <string>
#include <vector>

namespace cleavix::lha {

// Opens (and, with `create`, makes) the folder `components` beneath the
// folder open as `base`, into *fd, which the caller closes. Returns 0 or the
// errno, as the system's calls do (os.h). *made receives the relative paths
// ("a/", "a/b/") of the folders this call created; may be null.
[[nodiscard]] int OpenFolderBeneath(int base, const std::vector<std::string>& components,
                                    bool create, std::vector<std::string>* made, int* fd);

// The components of a folder path as the reader gives it ("a/b/"); "."
// components are dropped.
std::vector<std::string> FolderComponents(const std::string& folder);

}  // namespace cleavix::lha
