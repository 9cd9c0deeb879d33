// Whole folders of the POSIX file layer: the removal of a tree, the lock
// that tells a live owner of a work folder from a dead one, the claim of a
// private folder that is ours and abandoned, and a folder held open for its
// mode.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "platform/private_folders.h"
#include "posix_file_info.h"

namespace cleavix {
namespace {

// The folder `name` of the open folder `parent`, emptied and removed; a
// name that is no real folder (a link to one included) is unlinked. Every
// step goes through the descriptor of the folder above, so a link met
// anywhere is never followed.
int RemoveTreeAt(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOTDIR && errno != ELOOP) return errno;
        return ::unlinkat(parent, name, 0) == 0 ? 0 : errno;
    }
    // A folder made without write permission would keep its entries.
    (void)::fchmod(fd, S_IRWXU);  // a failure shows in the unlinks below
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // The names first: the listing is not disturbed by the removals.
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..") names.push_back(entryName);
    }
    int error = errno;
    for (const std::string& entry : names) {
        struct stat st {};
        int removed = 0;
        // A link is unlinked as a link; only a real folder is gone into.
        const bool folder =
            ::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        if (folder) {
            removed = RemoveTreeAt(fd, entry.c_str());
        } else if (::unlinkat(fd, entry.c_str(), 0) != 0) {
            removed = errno;
        }
        if (error == 0) error = removed;
    }
    ::closedir(dir);
    if (::unlinkat(parent, name, AT_REMOVEDIR) != 0 && error == 0) error = errno;
    return error;
}

class PosixFolderLock : public FolderLock {
  public:
    explicit PosixFolderLock(int fd) : fd_(fd) {}
    ~PosixFolderLock() override { ::close(fd_); }
    PosixFolderLock(const PosixFolderLock&) = delete;
    PosixFolderLock& operator=(const PosixFolderLock&) = delete;

  private:
    int fd_;
};

class PosixFolderHandle : public FolderHandle {
  public:
    explicit PosixFolderHandle(int fd) : fd_(fd) {}
    ~PosixFolderHandle() override { ::close(fd_); }
    PosixFolderHandle(const PosixFolderHandle&) = delete;
    PosixFolderHandle& operator=(const PosixFolderHandle&) = delete;

    FileInfo Stat() override {
        struct stat st {};
        return InfoOfStat(::fstat(fd_, &st), st);
    }
    IoStatus ChangeMode(unsigned mode) override {
        return {::fchmod(fd_, static_cast<mode_t>(mode)) == 0 ? 0 : errno};
    }

  private:
    int fd_;
};

std::string WithoutFinalSlash(const std::string& path) {
    std::string plain = path;
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    return plain;
}

// Whether the folder open as `folder` holds our mark exactly: a regular file
// of this user's with one name, opened without following a link or waiting
// on a FIFO, and read no further than one byte past the mark's length.
int CheckMark(int folder) {
    const int fd =
        ::openat(folder, kPrivateFolderMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    const std::string expected = kPrivateFolderMarkText;
    std::string read(expected.size() + 1, '\0');
    struct stat st {};
    int error = EPERM;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        st.st_nlink == 1 && st.st_size == static_cast<off_t>(expected.size())) {
        std::size_t got = 0;
        while (got < read.size()) {
            const ssize_t n = ::read(fd, read.data() + got, read.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        read.resize(got);
        if (read == expected) error = 0;
    }
    ::close(fd);
    return error;
}

}  // namespace

IoStatus PosixFileSystem::RemoveTree(const std::string& path) {
    return {RemoveTreeAt(AT_FDCWD, WithoutFinalSlash(path).c_str())};
}

OpenResult<FolderLock> PosixFileSystem::LockFolder(const std::string& path) {
    // O_CLOEXEC: a program the job starts must not hold the lock on.
    const int fd =
        ::open(WithoutFinalSlash(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {nullptr, errno};
    int error = 0;
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0) {
        error = errno;
    } else if (st.st_nlink == 0) {
        // Removed by the one who held it before us.
        error = ENOENT;
    }
    if (error != 0) {
        ::close(fd);
        return {nullptr, error};
    }
    return {std::make_unique<PosixFolderLock>(fd), 0};
}

OpenResult<FolderLock> PosixFileSystem::ClaimAbandonedPrivateFolder(const std::string& path) {
    const int fd =
        ::open(WithoutFinalSlash(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {nullptr, errno};
    struct stat st {};
    int error = 0;
    const bool looked = ::fstat(fd, &st) == 0;
    if (looked && (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())) {
        error = EPERM;
    } else if (!looked || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;  // the fstat's or the lock's
    } else if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        // Removed by the one who held it before us.
        error = ENOENT;
    } else {
        // Looked at under the lock: a live maker writes its mark holding it.
        error = CheckMark(fd);
    }
    if (error != 0) {
        ::close(fd);
        return {nullptr, error};
    }
    return {std::make_unique<PosixFolderLock>(fd), 0};
}

OpenResult<FolderHandle> PosixFileSystem::OpenFolder(const std::string& path) {
    // Without its final '/', which would have a link in its place followed.
    const int fd =
        ::open(WithoutFinalSlash(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {nullptr, errno};
    return {std::make_unique<PosixFolderHandle>(fd), 0};
}

}  // namespace cleavix
