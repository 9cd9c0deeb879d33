// Archive operations on files and folders, shared by libunlha32 and the
// cleavix-lha tool. Each returns 0 when all of it succeeded, 1 otherwise,
// and appends one short line per event worth telling to `report`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cleavix::lha {

struct Counts {
    uint64_t done = 0;     // entries added, extracted or tested whole
    uint64_t failed = 0;   // entries refused or broken
    uint64_t skipped = 0;  // directory entries (folders are not recreated)
};

// Adds each file under its base name. An existing archive is appended to
// (it must be a whole LHA archive, or nothing is changed); a missing one is
// created. On a failure the archive is left exactly as it was before.
int AddFiles(const std::string& archive, const std::vector<std::string>& files, Counts* counts,
             std::string* report);

// Extracts every file entry into `folder` (which must exist) under its base
// name, never outside it, never through a symbolic link, never over an
// existing file. An entry whose CRC or length does not hold is removed again.
// Returns 0 only when every file entry came out whole.
int ExtractAll(const std::string& archive, const std::string& folder, Counts* counts,
               std::string* report);

// Decodes every entry and checks its CRC, writing nothing.
int TestAll(const std::string& archive, Counts* counts, std::string* report);

// One line per entry: method, sizes, CRC, level, stored path.
int ListAll(const std::string& archive, std::string* listing);

}  // namespace cleavix::lha
