// Temporary files that tell a live owner from a dead one, and the rename
// that never replaces: what lets a file appear under its name only whole.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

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

namespace {

// A temporary that keeps kTemporaryMode while it is written and takes the
// mode it was created with at its Sync, when it is whole. Every other call
// goes to the descriptor's own handle: a call WritableFile gains must be
// passed on here too, or the temporary gets the default.
class TemporaryFile : public WritableFile {
  public:
    TemporaryFile(std::unique_ptr<WritableFile> inner, int fd, unsigned modeWhenWhole)
        : inner_(std::move(inner)), fd_(fd), modeWhenWhole_(modeWhenWhole) {}

    IoStatus Write(const char* data, std::int64_t size) override {
        return inner_->Write(data, size);
    }
    IoStatus Flush() override { return inner_->Flush(); }
    IoStatus Sync() override {
        if (IoStatus synced = inner_->Sync(); !synced.ok()) return synced;
        // Only once the data are on the disk, right before the file takes
        // its name: a kill during the sync leaves a temporary that the next
        // sweep still knows. A crash may keep the file at kTemporaryMode,
        // which only keeps it more private.
        if (!modeGiven_) {
            if (::fchmod(fd_, static_cast<mode_t>(modeWhenWhole_)) != 0) return {errno};
            modeGiven_ = true;
        }
        return {};
    }
    TransferResult TransferFrom(ReadableFile& source, std::int64_t size) override {
        return inner_->TransferFrom(source, size);
    }
    bool CanWriteAt() const override { return inner_->CanWriteAt(); }
    IoStatus WriteAt(std::int64_t offset, const char* data, std::int64_t size) override {
        return inner_->WriteAt(offset, data, size);
    }
    IoStatus Truncate(std::int64_t size) override { return inner_->Truncate(size); }
    IoStatus SetModifiedTime(std::int64_t nanoseconds) override {
        return inner_->SetModifiedTime(nanoseconds);
    }
    IoStatus Close() override { return inner_->Close(); }

  private:
    std::unique_ptr<WritableFile> inner_;
    int fd_;  // inner_'s, for the mode
    unsigned modeWhenWhole_;
    bool modeGiven_ = false;
};

}  // namespace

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
        if (::fstat(fd, &opened) != 0 ||
            (locked && (::lstat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
                        opened.st_dev != named.st_dev))) {
            ::close(fd);
            continue;
        }
        // The bits `mode` came to under the umask wait for the Sync. A kill
        // before this line, or a file system that keeps no such bits (FAT),
        // leaves a file the sweep does not know: left behind at worst.
        const auto whole = static_cast<unsigned>(opened.st_mode & 07777);
        const bool kept = ::fchmod(fd, kTemporaryMode) == 0;
        *made = path;
        std::unique_ptr<WritableFile> file = AdoptWritableDescriptor(fd, BufferSize());
        if (!kept) return {std::move(file), 0};
        return {std::make_unique<TemporaryFile>(std::move(file), fd, whole), 0};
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
        // Ours only as we make them: one name (a hard link to another file
        // is not a temporary), this user's, and the bits a temporary keeps
        // until it is whole. The lock is free only when no process holds
        // the file open for writing it; the name must still be the file
        // that was locked.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
            opened.st_uid == ::geteuid() && (opened.st_mode & 07777) == kTemporaryMode &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            (void)::unlink(path.c_str());
        }
        ::close(fd);
    }
}

}  // namespace cleavix
