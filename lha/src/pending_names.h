// Files of an extraction that are written whole but still under their
// temporary names, and the outcomes to be told after them. One sync covers a
// whole batch; then the files take their names and every outcome is told,
// all in the order given, so that the report and what a failure leaves are
// those of one entry synced and named after the other.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "entry_file.h"
#include "lha/outcome.h"

namespace cleavix::lha {

class PendingNames {
  public:
    using Tell = std::function<void(const Outcome&)>;

    // At most `limit` files wait at once (each holds a descriptor); the one
    // past it settles the batch first.
    explicit PendingNames(size_t limit);
    ~PendingNames();  // removes the files still waiting, tells nothing
    PendingNames(const PendingNames&) = delete;
    PendingNames& operator=(const PendingNames&) = delete;

    // A file to take its name once a sync covers it; `tell` receives the
    // outcome of the naming then.
    void AddFile(WrittenFile file, std::string label, Tell tell);
    // An outcome known now, told after the files given before it (at once
    // when none waits).
    void Add(Outcome outcome, Tell tell);
    // Syncs the files waiting, names them in order, and tells everything.
    void Settle();

  private:
    struct Item {
        bool isFile = false;
        WrittenFile file;
        std::string label;
        Outcome outcome;
        Tell tell;
    };

    // The errno of the sync of each file waiting, 0 where it is on its disk.
    std::vector<int> Sync();

    size_t limit_;
    size_t files_ = 0;
    std::vector<Item> items_;
};

}  // namespace cleavix::lha
