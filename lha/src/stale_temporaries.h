// What an extraction killed part-way leaves: the temporary file of the entry
// it was writing (".NAME.cleavix-XXXXXX", see entry_file.h). The writer
// holds an flock on its temporary for as long as it lives, so one that no
// one holds locked belongs to a process that is gone.
#pragma once

#include <string>

namespace cleavix::lha {

// Whether `name` is one of our temporary names.
bool IsTemporaryName(const std::string& name);

// Removes from the folder open as `dir` each regular file of a temporary
// name, with no other link to it, that it can lock at once (no live writer
// holds it). Never follows a symbolic link; what it cannot open or lock stays.
void RemoveStaleTemporaries(int dir);

}  // namespace cleavix::lha
