// Which file systems share blocks between files. A copy between two files
// of btrfs or XFS (copy_file_range) first asks the file system to let the
// new file point at the source's blocks, which costs a few metadata writes
// whatever the size; elsewhere, and where the ranges do not start on a
// block, the system copies the bytes itself, on one thread, which measured
// slower than reads and writes at offsets on several. So only the kind of
// file system is asked, never a copy tried.

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "platform/posix_file_system.h"

namespace cleavix {
namespace {

bool SharesBlocks(const struct statfs& fs) {
    return fs.f_type == BTRFS_SUPER_MAGIC || fs.f_type == XFS_SUPER_MAGIC;
}

}  // namespace

std::int64_t PosixFileSystem::SharedBlockSize(const std::string& from, const std::string& folder) {
    struct statfs fs {};
    if (::statfs(from.c_str(), &fs) != 0 || !SharesBlocks(fs)) return 0;
    struct stat source {};
    struct stat target {};
    // Blocks are shared only inside one file system.
    if (::stat(from.c_str(), &source) != 0 || ::stat(folder.c_str(), &target) != 0) return 0;
    if (source.st_dev != target.st_dev) return 0;
    return static_cast<std::int64_t>(fs.f_bsize);
}

}  // namespace cleavix
