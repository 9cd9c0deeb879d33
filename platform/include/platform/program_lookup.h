#pragma once
// Where a program that the job starts (par2, the desktop's opener) is
// taken from: decided before anything runs, by absolute path, so that
// neither the folder the program is started in nor a file of the user's
// data can stand in for it.

#include <string>
#include <string_view>
#include <vector>

namespace cleavix {

// The absolute path of the program `name` on `searchPath` (entries
// separated by ':', as in PATH), the first that qualifies, or empty.
// Empty and relative entries are skipped: they name a folder of wherever
// the program happens to run. The program must be a regular file this
// user may run, and must not lie inside the folder `avoid` (when given);
// both are compared as real paths, links resolved.
std::string FindProgram(std::string_view name, std::string_view searchPath,
                        const std::string& avoid = {});

// This process's PATH, or the system's default search path without one.
std::string ProgramSearchPath();
// The PATH of an environment of "NAME=value" entries, likewise.
std::string ProgramSearchPath(const std::vector<std::string>& environment);

}  // namespace cleavix
