#include "entry_names.h"

namespace cleavix::lha {

std::string StoredPath(const EntryInfo& e) {
    std::string path = e.folder + e.name;
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

NameSelection::NameSelection(const std::vector<std::string>& names, bool underFolders)
    : used_(names.size(), false), underFolders_(underFolders) {
    for (std::string n : names) {
        while (n.size() > 1 && n.back() == '/') n.pop_back();
        names_.push_back(n);
    }
}

bool NameSelection::Selects(const EntryInfo& e) {
    const std::string path = StoredPath(e);
    bool any = false;
    for (size_t i = 0; i < names_.size(); ++i) {
        const std::string& n = names_[i];
        bool hit = path == n || (underFolders_ && path.size() > n.size() &&
                                 path.compare(0, n.size(), n) == 0 && path[n.size()] == '/');
        if (hit) used_[i] = true;
        any = any || hit;
    }
    return any;
}

Outcome NameSelection::ReportUnused(uint64_t* count) const {
    Outcome outcome;
    for (size_t i = 0; i < names_.size(); ++i) {
        if (used_[i]) continue;
        outcome.Fail(names_[i], "not in the archive");
        ++*count;
    }
    return outcome;
}

}  // namespace cleavix::lha
