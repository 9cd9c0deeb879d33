// The library's own calls of the operating system, behind one interface so
// that every one of them sits in one file (posix_os.cc) and a test can put a
// failing system in its place (ScopedOs). The library stands alone: this is
// not the program's platform layer and shares nothing with it.
//
// Every call returns 0 or the errno value it failed with; nothing here sets
// errno for its callers, and no caller reads errno. Interrupted calls are
// retried inside. Descriptors are opened close-on-exec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cleavix::lha {

// A `dir` argument meaning the process's current folder (paths as given).
constexpr int kCurrentFolder = -100;

enum class Access { kRead, kWrite, kReadWrite };

struct OpenHow {
    Access access = Access::kRead;
    // Made new, failing with EEXIST when anything (a link too) has the name.
    bool createNew = false;
    unsigned mode = 0;      // of a new file, under the umask
    bool folder = false;    // only a folder opens
    bool noFollow = false;  // not through a symbolic link as the last component
    bool noWait = false;    // never wait on a FIFO, never take a terminal
};

// What stat tells, as much of it as the library looks at.
struct FileInfo {
    uint32_t mode = 0;  // type and permission bits
    bool regular = false;
    bool folder = false;
    bool link = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t links = 0;
    uint32_t owner = 0;  // the user's number
    int64_t size = 0;
    int64_t mtimeSeconds = 0;
    int64_t mtimeNanoseconds = 0;
    int64_t ctimeSeconds = 0;
    int64_t ctimeNanoseconds = 0;
};

enum class SeekFrom { kStart, kHere, kEnd };

// An owner number that SetOwner leaves as it is.
constexpr uint32_t kKeepOwner = UINT32_MAX;

class Os {
  public:
    virtual ~Os() = default;

    // Descriptors.
    [[nodiscard]] virtual int Open(int dir, const std::string& path, const OpenHow& how,
                                   int* fd) = 0;
    [[nodiscard]] virtual int Duplicate(int fd, int* copy) = 0;
    virtual int Close(int fd) = 0;
    // Clears the no-wait mode of a descriptor opened with OpenHow::noWait.
    [[nodiscard]] virtual int SetBlocking(int fd) = 0;
    // An exclusive flock taken at once, or EWOULDBLOCK when someone holds one.
    [[nodiscard]] virtual int TryLock(int fd) = 0;

    // Bytes. A count below the size asked for is not a failure.
    [[nodiscard]] virtual int Read(int fd, void* buffer, size_t size, size_t* got) = 0;
    [[nodiscard]] virtual int ReadAt(int fd, void* buffer, size_t size, uint64_t offset,
                                     size_t* got) = 0;
    [[nodiscard]] virtual int Write(int fd, const void* data, size_t size, size_t* wrote) = 0;
    [[nodiscard]] virtual int WriteAt(int fd, const void* data, size_t size, uint64_t offset,
                                      size_t* wrote) = 0;
    // Copies in the kernel from `in` at *from (moved on) to `out` at its
    // position; EXDEV, ENOSYS, EINVAL or EOPNOTSUPP where it cannot.
    [[nodiscard]] virtual int CopyInKernel(int in, uint64_t* from, int out, size_t size,
                                           size_t* copied) = 0;
    [[nodiscard]] virtual int Seek(int fd, int64_t offset, SeekFrom from, int64_t* at) = 0;
    [[nodiscard]] virtual int Truncate(int fd, uint64_t size) = 0;
    [[nodiscard]] virtual int Sync(int fd) = 0;
    // Everything written to the file system that holds `fd`, by anyone, on
    // its disk; fails with the errno of a write-back that failed there since
    // `fd` was opened.
    [[nodiscard]] virtual int SyncFileSystem(int fd) = 0;
    // Whether SyncFileSystem puts a file of the file system that holds `fd`
    // on its disk as surely as Sync of the file would: a local file system
    // that commits its journal and flushes the disk's cache there, not one
    // whose syncfs may stop short of the medium (a FUSE server, vfat).
    virtual bool SyncFileSystemCovers(int fd) = 0;
    // Starts writing the file's dirty pages to its disk without waiting, so
    // that a later sync finds less to do. Promises nothing on its own.
    [[nodiscard]] virtual int StartWriteback(int fd) = 0;

    // What a file is.
    [[nodiscard]] virtual int Stat(int fd, FileInfo* info) = 0;
    [[nodiscard]] virtual int StatAt(int dir, const std::string& path, bool follow,
                                     FileInfo* info) = 0;
    [[nodiscard]] virtual int RealPath(const std::string& path, std::string* real) = 0;
    // The names in a folder, without "." and "..", in the order listed.
    [[nodiscard]] virtual int ListFolder(int dir, const std::string& path,
                                         std::vector<std::string>* names) = 0;

    // Changing a file.
    [[nodiscard]] virtual int SetMode(int fd, unsigned mode) = 0;
    // The time of the last change of the contents; the access time stays.
    [[nodiscard]] virtual int SetModifiedTime(int fd, int64_t seconds) = 0;
    [[nodiscard]] virtual int SetOwner(int fd, uint32_t uid, uint32_t gid) = 0;

    // Names in folders.
    [[nodiscard]] virtual int MakeFolder(int dir, const std::string& name, unsigned mode) = 0;
    [[nodiscard]] virtual int Remove(int dir, const std::string& name) = 0;
    // Replaces whatever has the name `to`.
    [[nodiscard]] virtual int Rename(int fromDir, const std::string& from, int toDir,
                                     const std::string& to) = 0;
    // EEXIST when anything has the name `to`.
    [[nodiscard]] virtual int RenameNoReplace(int fromDir, const std::string& from, int toDir,
                                              const std::string& to) = 0;

    // The process and its machine.
    [[nodiscard]] virtual int RandomBytes(void* buffer, size_t size) = 0;
    virtual bool IsRoot() = 0;
    // The user the process acts as, whose files it makes.
    virtual uint32_t EffectiveUser() = 0;
    // The user (group) of that name here, or when `name` is empty, whether
    // the number `id` is one here.
    virtual bool FindUser(const std::string& name, uint32_t id, uint32_t* uid) = 0;
    virtual bool FindGroup(const std::string& name, uint32_t id, uint32_t* gid) = 0;
    // The file mode creation mask, read without changing it.
    virtual unsigned Umask() = 0;
    // The processors this process may run on, at least 1.
    virtual int UsableProcessors() = 0;
    // How many descriptors this process may hold open at once (its soft
    // limit); a large number when the system sets none.
    virtual size_t OpenFileLimit() = 0;
};

// The system itself.
Os& SystemOs();

// The one every call of the library goes through: the system unless a
// ScopedOs stands in.
Os& CurrentOs();

// Puts `os` in the system's place for as long as it lives, for every thread
// (an add compresses on several). For tests; not nested across threads.
class ScopedOs {
  public:
    explicit ScopedOs(Os& os);
    ~ScopedOs();
    ScopedOs(const ScopedOs&) = delete;
    ScopedOs& operator=(const ScopedOs&) = delete;

  private:
    Os* previous_;
};

}  // namespace cleavix::lha
