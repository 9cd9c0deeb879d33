#pragma once
// A file layer that passes every call to another one, except an armed
// operation, which fails once with a chosen errno. Tests use it to meet each
// failure exactly as a user would: a full disk after N bytes, a piece that
// cannot be created, a close that reports a deferred error.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace cleavix {

enum class FaultOp {
    kNone,
    kCreate,
    kOpen,
    kRead,
    kWrite,
    kFlush,
    kSync,
    kClose,
    kDelete,
    kRename,
    kMakeFolder,
    kListFolder,
    kSyncFolder,
    kMakePrivateFolder,  // matched against the prefix
    kRemoveFolder,
    kMakeSymlink,  // matched against the link
    kOpenFolder,
    kChangeMode,  // a folder opened by OpenFolder; matched against its path
    kSetTime,     // a file being written; matched against its path
    kWriteAt,     // a write at an offset; matched against the file's path
    // Matched against the folder; every matching call fails (a read-only
    // disc stays read-only), not only the nth.
    kWriteAccess,
};

struct Fault {
    FaultOp op = FaultOp::kNone;
    // Which paths the fault applies to: empty for any, otherwise a full path
    // or a base name ("data2" matches "/tmp/x/data2").
    std::string path;
    // The nth matching call fails. For kRead and kWrite it counts matching
    // files instead: the nth file opened (read) or created (write).
    std::int64_t nth = 1;
    // kRead and kWrite: how many bytes of that file pass before the failure.
    std::int64_t afterBytes = 0;
    int error = EIO;
};

class FaultyFileSystem : public FileSystem {
  public:
    explicit FaultyFileSystem(FileSystem& inner);
    ~FaultyFileSystem() override;

    // Replaces any earlier faults; a fault fires once and is then spent.
    void Arm(const Fault& fault);
    // A further fault beside those armed, for a failure that follows
    // another (a close that fails after a failed write).
    void Add(const Fault& fault);
    // Whether any armed fault has fired.
    bool Fired() const;
    // Answers FreeSpace from `space` instead of the wrapped layer: a medium
    // of any size, without mounting one.
    void FakeFreeSpace(std::function<SpaceInfo(const std::string& folder)> space);
    // Answers SharedBlockSize with `blockSize` instead of the wrapped layer:
    // a file system that shares blocks between files, on any disk.
    void FakeSharedBlockSize(std::int64_t blockSize);

    OpenResult<WritableFile> CreateNew(const std::string& path,
                                       unsigned mode = kDefaultFileMode) override;
    OpenResult<ReadableFile> OpenExisting(const std::string& path) override;
    IoStatus Delete(const std::string& path) override;
    FileInfo Stat(const std::string& path) override { return inner_.Stat(path); }
    FileInfo Lstat(const std::string& path) override { return inner_.Lstat(path); }
    IoStatus ListFolder(const std::string& folder, std::vector<std::string>* names) override;
    IoStatus Rename(const std::string& from, const std::string& to) override;
    // kRename is matched against `to`, the name that is wanted.
    IoStatus RenameNoReplace(const std::string& from, const std::string& to) override;
    // Faults are matched against `folder` + `forName`, the name the file
    // stands for: a test arms them by the name it knows.
    OpenResult<WritableFile> CreateTemporary(const std::string& folder, const std::string& forName,
                                             unsigned mode, std::string* made) override;
    void RemoveAbandonedTemporaries(const std::string& folder) override {
        inner_.RemoveAbandonedTemporaries(folder);
    }
    IoStatus MakeFolder(const std::string& path, unsigned mode = kDefaultFolderMode) override;
    IoStatus SyncFolder(const std::string& folder) override;
    IoStatus MakePrivateFolder(const std::string& prefix, std::string* made) override;
    IoStatus RemoveFolder(const std::string& path) override;
    IoStatus RemoveTree(const std::string& path) override { return inner_.RemoveTree(path); }
    OpenResult<FolderLock> LockFolder(const std::string& path) override {
        return inner_.LockFolder(path);
    }
    IoStatus MarkPrivateFolder(const std::string& folder) override {
        return inner_.MarkPrivateFolder(folder);
    }
    OpenResult<FolderLock> ClaimAbandonedPrivateFolder(const std::string& folder) override {
        return inner_.ClaimAbandonedPrivateFolder(folder);
    }
    OpenResult<FolderHandle> OpenFolder(const std::string& path) override;
    IoStatus MakeSymlink(const std::string& target, const std::string& link) override;
    SpaceInfo FreeSpace(const std::string& folder) override;
    std::int64_t SharedBlockSize(const std::string& from, const std::string& folder) override;
    IoStatus CheckWriteAccess(const std::string& folder) override;

    struct State;

  private:
    FileSystem& inner_;
    std::shared_ptr<State> state_;
};

}  // namespace cleavix
