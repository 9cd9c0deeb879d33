// Where an existing archive ends, for appending. Only a whole archive, ending
// at its last entry (with or without the end byte), may be appended to.
#pragma once

#include <cstdint>
#include <string>

#include "lha/outcome.h"

namespace cleavix::lha {

struct ArchiveEnd {
    uint64_t offset = 0;  // where the next entry goes
    uint64_t size = 0;    // the file's size before we touched it
};

// Succeeds when fd holds a whole archive, setting where it ends; a failure
// names `path`. Only the headers are read: the entries' data is skipped by
// seeking. The end of an archive this process appended to last is
// remembered, so a run of single-file adds reads the archive once, not once
// per file.
Outcome FindArchiveEnd(int fd, ArchiveEnd* end, const std::string& path);

// Remembers where the archive open as fd now ends (just before its end byte,
// at `offset`), after a successful append.
void RememberArchiveEnd(int fd, uint64_t offset);

}  // namespace cleavix::lha
