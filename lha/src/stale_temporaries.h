// What an extraction killed part-way leaves: the temporary file of the entry
// it was writing (".NAME.cleavix-XXXXXX", see entry_file.h). The writer
// holds an flock on its temporary for as long as it lives, so one that no
// one holds locked belongs to a process that is gone. A name alone does not
// make a file ours, though: the user may have one of that shape, so a
// temporary also keeps a mode of its own until it is whole.
#pragma once

#include <string>

namespace cleavix::lha {

// A temporary's permission bits until it is whole, whatever the umask.
constexpr unsigned kTemporaryMode = 0600;

// Whether `name` is one of our temporary names.
bool IsTemporaryName(const std::string& name);

// Removes from the folder open as `dir` each regular file of a temporary
// name, with no other link to it, of this user's and of kTemporaryMode
// exactly, that it can lock at once (no live writer holds it). Never follows
// a symbolic link; what it cannot open or lock stays.
void RemoveStaleTemporaries(int dir);

}  // namespace cleavix::lha
