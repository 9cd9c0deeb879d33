// Rewriting an archive beside itself: a new file in the same folder that
// receives the archive's new contents and then takes its place in one
// rename, so that a failure or a kill at any point leaves the old archive
// whole (at most the new file stays behind, under a hidden name).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace cleavix::lha {

// A file beside an archive, removed (and closed) unless Keep was called.
struct BesideFile {
    std::string path;
    int fd = -1;
    ~BesideFile();
    // The file has taken the archive's name: nothing is left to remove.
    void Keep() { path.clear(); }
};

// Creates ".BASE.XXXXXX" (random letters) new in the folder of `archive`,
// with `mode` under the umask. 0, or -1 with errno set.
int CreateBeside(const std::string& archive, mode_t mode, BesideFile* file);

// Copies [from, to) of `in` to `out` at its position, in the kernel when it
// can (a clone on file systems that share blocks). 0, or 1 with errno set.
int CopyRange(int in, uint64_t from, uint64_t to, int out);

// Gives the file at `from` the name `to` unless something of that name
// exists; both in the same folder. 0, or -1 with errno set (EEXIST).
int RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace cleavix::lha
