// Name-level operations of the POSIX file layer.

#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "posix_file_info.h"

namespace cleavix {

FileInfo InfoOfStat(int rc, const struct stat& st) {
    FileInfo info;
    if (rc != 0) {
        info.error = errno;
        return info;
    }
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    info.isSymlink = S_ISLNK(st.st_mode);
    info.size = static_cast<std::int64_t>(st.st_size);
    info.mode = static_cast<unsigned>(st.st_mode & 07777);
    info.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                      static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return info;
}

PosixFileSystem::PosixFileSystem(std::int64_t bufferSize) {
    SetBufferSize(bufferSize);
}

void PosixFileSystem::SetBufferSize(std::int64_t bytes) {
    bufferSize_ = std::max<std::int64_t>(bytes, 1);
}

OpenResult<WritableFile> PosixFileSystem::CreateNew(const std::string& path, unsigned mode) {
    // O_EXCL also refuses a symbolic link, dangling or not, so a planted link
    // can never redirect what the program writes.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return {nullptr, errno};
    return {AdoptWritableDescriptor(fd, bufferSize_), 0};
}

OpenResult<ReadableFile> PosixFileSystem::OpenExisting(const std::string& path) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer; O_NOCTTY
    // keeps a terminal from becoming the program's own. The kind is taken
    // from the open descriptor, so no name can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A socket is refused here by the system itself, with that same errno.
    if (fd < 0) return {nullptr, errno};
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = kNotRegularFileError;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    }
    if (error != 0) {
        ::close(fd);
        return {nullptr, error};
    }
    return {AdoptReadableDescriptor(fd, bufferSize_), 0};
}

IoStatus PosixFileSystem::Delete(const std::string& path) {
    return {::unlink(path.c_str()) == 0 ? 0 : errno};
}

FileInfo PosixFileSystem::Stat(const std::string& path) {
    struct stat st {};
    const int rc = ::stat(path.c_str(), &st);
    return InfoOfStat(rc, st);
}

FileInfo PosixFileSystem::Lstat(const std::string& path) {
    struct stat st {};
    const int rc = ::lstat(path.c_str(), &st);
    return InfoOfStat(rc, st);
}

IoStatus PosixFileSystem::ListFolder(const std::string& folder, std::vector<std::string>* names) {
    names->clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {errno};
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    const int error = errno;
    ::closedir(dir);
    return {error};
}

IoStatus PosixFileSystem::Rename(const std::string& from, const std::string& to) {
    return {::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno};
}

IoStatus PosixFileSystem::MakeFolder(const std::string& path, unsigned mode) {
    return {::mkdir(path.c_str(), mode) == 0 ? 0 : errno};
}

IoStatus PosixFileSystem::MakePrivateFolder(const std::string& prefix, std::string* made) {
    std::string pattern = prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {errno};
    *made = pattern + "/";
    return {};
}

IoStatus PosixFileSystem::RemoveFolder(const std::string& path) {
    return {::rmdir(path.c_str()) == 0 ? 0 : errno};
}

IoStatus PosixFileSystem::MakeSymlink(const std::string& target, const std::string& link) {
    return {::symlink(target.c_str(), link.c_str()) == 0 ? 0 : errno};
}

IoStatus PosixFileSystem::CheckWriteAccess(const std::string& folder) {
    return {::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno};
}

IoStatus PosixFileSystem::SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {errno};
    const int rc = ::fsync(fd);
    const int error = rc == 0 ? 0 : errno;
    ::close(fd);
    return {error};
}

SpaceInfo PosixFileSystem::FreeSpace(const std::string& folder) {
    struct statvfs vfs {};
    struct stat st {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return {errno};
    if (::stat(folder.c_str(), &st) != 0) return {errno};
    SpaceInfo space;
    // f_bavail, not f_bfree: the blocks kept for the superuser are no room
    // for the user's pieces.
    space.blockSize = static_cast<std::int64_t>(vfs.f_frsize);
    space.freeBytes = static_cast<std::int64_t>(vfs.f_bavail) * space.blockSize;
    space.totalBytes = static_cast<std::int64_t>(vfs.f_blocks) * space.blockSize;
    space.device = static_cast<std::uint64_t>(st.st_dev);
    return space;
}

}  // namespace cleavix
