#pragma once
// The real file layer over POSIX calls. Every handle buffers internally, so
// that callers may move data in small steps without a system call each.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace cleavix {

class PosixFileSystem : public FileSystem {
  public:
    explicit PosixFileSystem(std::int64_t bufferSize = kDefaultFileBufferSize);

    // The buffer size of files opened from now on; at least 1 byte.
    void SetBufferSize(std::int64_t bytes);
    std::int64_t BufferSize() const { return bufferSize_; }

    OpenResult<WritableFile> CreateNew(const std::string& path,
                                       unsigned mode = kDefaultFileMode) override;
    OpenResult<ReadableFile> OpenExisting(const std::string& path) override;
    IoStatus Delete(const std::string& path) override;
    FileInfo Stat(const std::string& path) override;
    FileInfo Lstat(const std::string& path) override;
    IoStatus ListFolder(const std::string& folder, std::vector<std::string>* names) override;
    IoStatus Rename(const std::string& from, const std::string& to) override;
    IoStatus RenameNoReplace(const std::string& from, const std::string& to) override;
    OpenResult<WritableFile> CreateTemporary(const std::string& folder, const std::string& forName,
                                             unsigned mode, std::string* made) override;
    void RemoveAbandonedTemporaries(const std::string& folder) override;
    IoStatus MakeFolder(const std::string& path, unsigned mode = kDefaultFolderMode) override;
    IoStatus MakePrivateFolder(const std::string& prefix, std::string* made) override;
    IoStatus RemoveFolder(const std::string& path) override;
    IoStatus RemoveTree(const std::string& path) override;
    OpenResult<FolderLock> LockFolder(const std::string& path) override;
    OpenResult<FolderLock> ClaimAbandonedPrivateFolder(const std::string& path) override;
    OpenResult<FolderHandle> OpenFolder(const std::string& path) override;
    IoStatus MakeSymlink(const std::string& target, const std::string& link) override;
    IoStatus SyncFolder(const std::string& folder) override;
    SpaceInfo FreeSpace(const std::string& folder) override;
    std::int64_t SharedBlockSize(const std::string& from, const std::string& folder) override;
    IoStatus CheckWriteAccess(const std::string& folder) override;

  private:
    std::int64_t bufferSize_;
};

// Handles over descriptors that are already open; each takes ownership of
// its descriptor. Used by the layer itself, by the tool for its standard
// output, and by tests that need a device such as /dev/full, which
// create-new can never open. A writer over a non-blocking descriptor waits
// for room whenever the descriptor has none, looking at `stop` (when given)
// every 150 ms; once it is set, the write fails with ECANCELED.
std::unique_ptr<ReadableFile> AdoptReadableDescriptor(int fd, std::int64_t bufferSize);
std::unique_ptr<WritableFile> AdoptWritableDescriptor(int fd, std::int64_t bufferSize,
                                                      const std::atomic<bool>* stop = nullptr);

}  // namespace cleavix
