// Rewriting an archive beside itself: a new file in the same folder that
// receives the archive's new contents and then takes its place in one
// rename, so that a failure or a kill at any point leaves the old archive
// whole (at most the new file stays behind, under a hidden name). Like the
// system's calls (os.h), each returns 0 or the errno it failed with.
#pragma once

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
// with `mode` under the umask.
[[nodiscard]] int CreateBeside(const std::string& archive, unsigned mode, BesideFile* file);

// Copies [from, to) of `in` to `out` at its position, in the kernel when it
// can (a clone on file systems that share blocks). EIO when `in` is shorter.
[[nodiscard]] int CopyRange(int in, uint64_t from, uint64_t to, int out);

}  // namespace cleavix::lha
