// Temporary files that tell a live owner from a dead one, and the rename
// that never replaces: what lets a file appear under its name only whole.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix_file_system.h"
#include "platform/temporary_names.h"

namespace cleavix {

IoStatus PosixFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return {errno};
    // A file system without the flag: a hard link fails on a taken name too.
    if (::link(from.c_str(), to.c_str()) == 0) {
        (void)::unlink(from.c_str());
        return {};
    }
    // Nor links (FAT): the check before the rename is all that is left.
    if (errno != EPERM && errno != EOPNOTSUPP) return {errno};
    return FileSystem::RenameNoReplace(from, to);
}

OpenResult<WritableFile> PosixFileSystem::CreateTemporary(const std::string& folder,
                                                          const std::string& forName, unsigned mode,
                                                          std::string* made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + TemporaryName(forName, TemporaryRandomPart());
        const int fd =
            ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {nullptr, errno};
        // Held for as long as the descriptor is open, and let go by the
        // system when the process dies, however it dies. A file system
        // without such locks still gets its temporary; only the sweep
        // cannot tell its owner is gone, and leaves it.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // A sweep may have taken the new file between its creation and
        // the lock: then the name is no longer this file, and another goes.
        struct stat opened {};
        struct stat named {};
        if (locked && (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
                       opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)) {
            ::close(fd);
            continue;
        }
        *made = path;
        return {AdoptWritableDescriptor(fd, BufferSize()), 0};
    }
    return {nullptr, EEXIST};
}

void PosixFileSystem::RemoveAbandonedTemporaries(const std::string& folder) {
    std::vector<std::string> names;
    if (!ListFolder(folder, &names).ok()) return;
    for (const std::string& name : names) {
        if (!IsTemporaryName(name)) continue;
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        // The lock is free only when no process holds the file open for
        // writing it; the name must still be the file that was locked.
        // One name only: a hard link to another file is not a temporary.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            (void)::unlink(path.c_str());
        }
        ::close(fd);
    }
}

}  // namespace cleavix
