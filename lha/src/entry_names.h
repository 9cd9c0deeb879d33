// Which entries the names on a command line select: an entry's stored path
// (folders and name joined by '/'), or everything under a named folder.
#pragma once

#include <string>
#include <vector>

#include "lha/lha.h"
#include "lha/outcome.h"

namespace cleavix::lha {

std::string StoredPath(const EntryInfo& e);

class NameSelection {
  public:
    // `underFolders`: a name also selects every entry beneath it.
    NameSelection(const std::vector<std::string>& names, bool underFolders);
    bool Selects(const EntryInfo& e);
    // Tells each name that selected nothing, adding their number to *count.
    Outcome ReportUnused(uint64_t* count) const;

  private:
    std::vector<std::string> names_;
    std::vector<bool> used_;
    bool underFolders_;
};

}  // namespace cleavix::lha
