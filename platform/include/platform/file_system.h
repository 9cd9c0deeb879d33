#pragma once
// The file services the program needs, as one small interface. The real one
// (PosixFileSystem) sits on POSIX calls; tests wrap it to make exactly one
// operation fail (FaultyFileSystem) or to fake files they cannot afford to
// write. Nothing here throws: every call says whether it worked and keeps the
// errno of a failure for the message.

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cleavix {

// 0666 before the umask, as any program that creates documents asks.
inline constexpr unsigned kDefaultFileMode = 0666;
inline constexpr unsigned kDefaultFolderMode = 0777;
// Large enough that one system call moves a meaningful amount of data, small
// enough that a job's memory stays far below what anyone would notice.
inline constexpr std::int64_t kDefaultFileBufferSize = 1 << 20;

// Why OpenExisting refused a name that is there but is no regular file (a
// folder, FIFO, socket or device): the errno the system itself gives when
// a socket is opened, "No such device or address".
inline constexpr int kNotRegularFileError = ENXIO;

// The outcome of an operation that yields nothing but success or failure.
// Every result here must be looked at: a caller that means to go on whatever
// happened says so with a (void) cast and a comment.
struct [[nodiscard]] IoStatus {
    int error = 0;  // errno of the failure, 0 on success
    bool ok() const { return error == 0; }
};

struct [[nodiscard]] ReadResult {
    std::int64_t count = 0;  // bytes read; 0 at the end of the file
    int error = 0;           // errno when the read failed (count is then 0)
    bool ok() const { return error == 0; }
};

struct [[nodiscard]] FileInfo {
    int error = 0;  // errno of the lookup; ENOENT when nothing is there
    bool isDirectory = false;
    bool isRegular = false;
    bool isSymlink = false;  // only an Lstat can report a link itself
    std::int64_t size = 0;
    unsigned mode = 0;  // permission bits
    // Last modification, in nanoseconds since the epoch: a file rewritten
    // within one second still shows a different time.
    std::int64_t modifiedNs = 0;
    bool exists() const { return error == 0; }
};

struct [[nodiscard]] TransferResult {
    std::int64_t count = 0;    // bytes moved; 0 at the end of the source
    int error = 0;             // errno of a failed write of what was buffered before
    bool unsupported = false;  // no further bytes move this way: use Read and Write
};

class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    // Reads up to `size` bytes. It returns fewer only at the end of the file
    // or when a failure stopped it; the failure is then reported by the next
    // call, so the bytes read before it are never lost.
    virtual ReadResult Read(char* data, std::int64_t size) = 0;
    // Goes back (or on) to `offset` from the start, dropping what was read
    // ahead; ESPIPE where the file cannot be repositioned (a pipe).
    virtual IoStatus Seek(std::int64_t offset) {
        (void)offset;
        return {ESPIPE};
    }
    // Whether ReadAt works on this file. Several threads may then read
    // different parts of it at once.
    virtual bool CanReadAt() const { return false; }
    // Reads up to `size` bytes from `offset`, leaving the position that Read
    // goes on from alone; fewer only at the end of the file or before a
    // failure, which the next call reports.
    virtual ReadResult ReadAt(std::int64_t offset, char* data, std::int64_t size) {
        (void)offset;
        (void)data;
        (void)size;
        return {0, ENOTSUP};
    }
    virtual IoStatus Close() = 0;
};

class WritableFile {
  public:
    virtual ~WritableFile() = default;
    // Takes all `size` bytes or fails. Bytes may wait in a buffer; a failure
    // of an earlier buffered write surfaces here or at Flush.
    virtual IoStatus Write(const char* data, std::int64_t size) = 0;
    // Hands every buffered byte to the system.
    virtual IoStatus Flush() = 0;
    // Flush, then wait until the data are on stable storage (fdatasync).
    virtual IoStatus Sync() = 0;
    // Appends up to `size` bytes from `source`, from its current position,
    // inside the system: the bytes never pass through the program's memory.
    // Fewer only at the source's end, or with `unsupported` where the system
    // cannot (or can no longer) move bytes between these two files; the
    // caller then goes on with Read and Write, which also report any
    // failure the transfer met, as a read or a write error.
    virtual TransferResult TransferFrom(ReadableFile& source, std::int64_t size) {
        (void)source;
        (void)size;
        return {0, 0, true};
    }
    // Whether WriteAt and Truncate work on this file. Several threads may
    // then write different parts of it at once.
    virtual bool CanWriteAt() const { return false; }
    // Writes all `size` bytes at `offset`, unbuffered, or fails.
    virtual IoStatus WriteAt(std::int64_t offset, const char* data, std::int64_t size) {
        (void)offset;
        (void)data;
        (void)size;
        return {ENOTSUP};
    }
    // Cuts the file to `size` bytes.
    virtual IoStatus Truncate(std::int64_t size) {
        (void)size;
        return {ENOTSUP};
    }
    // Flushes what is buffered, then gives the file the modification time
    // `nanoseconds` since the epoch (the access time stays). A write after
    // it sets the time anew.
    virtual IoStatus SetModifiedTime(std::int64_t nanoseconds) {
        (void)nanoseconds;
        return {ENOTSUP};
    }
    // Flushes what is buffered and closes. A write failure found on the way
    // is reported here too, so a caller that must tell a write error from a
    // close error calls Flush first.
    virtual IoStatus Close() = 0;
};

// The room left on the file system that holds a folder.
struct [[nodiscard]] SpaceInfo {
    int error = 0;               // errno of the lookup
    std::int64_t freeBytes = 0;  // what an unprivileged writer may still fill
    std::int64_t blockSize = 0;  // a file takes whole blocks of this size
    std::uint64_t device = 0;    // the medium: another one mounted there has another
    // The whole medium, empty: what no one file can pass (0: unknown).
    std::int64_t totalBytes = 0;
    bool ok() const { return error == 0; }
};

// A lock held on a folder until the object goes.
class FolderLock {
  public:
    virtual ~FolderLock() = default;
};

// A folder held open, so that what is looked at and changed is the folder
// that was opened, whatever its name leads to by then.
class FolderHandle {
  public:
    virtual ~FolderHandle() = default;
    virtual FileInfo Stat() = 0;
    // Sets the permission bits (set-id and sticky bits among them).
    virtual IoStatus ChangeMode(unsigned mode) = 0;
};

template <typename File>
struct [[nodiscard]] OpenResult {
    std::unique_ptr<File> file;  // null on failure
    int error = 0;
    bool ok() const { return file != nullptr; }
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Creates a file that must not exist yet, for writing. Anything already
    // under that name, a dangling symbolic link included, makes it fail.
    virtual OpenResult<WritableFile> CreateNew(const std::string& path,
                                               unsigned mode = kDefaultFileMode) = 0;
    // Opens a regular file for reading, through any symbolic links. Anything
    // else is refused with kNotRegularFileError, at once: a FIFO would block
    // the open or every read, and a device such as /dev/zero never ends.
    virtual OpenResult<ReadableFile> OpenExisting(const std::string& path) = 0;
    virtual IoStatus Delete(const std::string& path) = 0;
    // Follows symbolic links.
    virtual FileInfo Stat(const std::string& path) = 0;
    // Reports a symbolic link itself.
    virtual FileInfo Lstat(const std::string& path) = 0;
    // The names in a folder, without "." and "..", in no particular order.
    virtual IoStatus ListFolder(const std::string& folder, std::vector<std::string>* names) = 0;
    // Replaces `to` atomically when it exists.
    virtual IoStatus Rename(const std::string& from, const std::string& to) = 0;
    // Gives `from` the name `to` only while nothing has that name; EEXIST
    // otherwise. This layer's fallback checks first, so a name taken in
    // between may still be replaced; the real one asks the system.
    virtual IoStatus RenameNoReplace(const std::string& from, const std::string& to) {
        if (Lstat(to).exists()) return {EEXIST};
        return Rename(from, to);
    }
    // Creates, for writing, a hidden file of a new name in `folder` (ending
    // with '/') that stands for `forName` until it is whole: "." and the
    // name, ".cleavix-" and six random characters. The real layer holds a
    // lock on it while the handle is open, which tells
    // RemoveAbandonedTemporaries that its owner is alive, and keeps it at
    // kTemporaryMode (temporary_names.h) until its Sync, which the owner
    // calls once the file is whole and which gives it `mode` under the
    // umask. `made` is set to its path.
    virtual OpenResult<WritableFile> CreateTemporary(const std::string& folder,
                                                     const std::string& forName, unsigned mode,
                                                     std::string* made);
    // Deletes the temporaries of that naming in `folder` whose owner has
    // gone (killed, or the machine stopped): regular files of one link, of
    // this user's and of kTemporaryMode exactly; never a live one, a link
    // or anything else, which a name alone does not make ours. A failure to
    // look is no failure of the caller's: the names are left.
    virtual void RemoveAbandonedTemporaries(const std::string& folder) { (void)folder; }
    virtual IoStatus MakeFolder(const std::string& path, unsigned mode = kDefaultFolderMode) = 0;
    // Creates a folder of a new name, `prefix` followed by six random
    // characters, that only the user may enter (mode 0700), and sets
    // `made` to it ending with '/'. No existing name is ever taken.
    virtual IoStatus MakePrivateFolder(const std::string& prefix, std::string* made) = 0;
    // Puts this program's mark (private_folders.h) into `folder`, a private
    // folder it has just made and holds the lock of: the mark is what tells
    // a later sweep that the folder is ours to remove.
    virtual IoStatus MarkPrivateFolder(const std::string& folder);
    // The lock on `folder` when it is a private folder of ours that nobody
    // holds: a real folder (never a link) of this user's, its lock free,
    // with the mark inside exactly as MarkPrivateFolder leaves it (a regular
    // file of this user's, never a link). Fails otherwise: EWOULDBLOCK
    // while it is held, ENOENT or EPERM when it is not ours. The lock is
    // kept while the folder goes, so that nobody takes it up meanwhile.
    virtual OpenResult<FolderLock> ClaimAbandonedPrivateFolder(const std::string& folder) {
        (void)folder;
        return {nullptr, ENOTSUP};
    }
    // Removes a folder, which must be empty.
    virtual IoStatus RemoveFolder(const std::string& path) = 0;
    // Removes a folder with everything in it. A symbolic link anywhere in
    // it, the folder itself included, is removed as a link: nothing
    // outside the tree is ever reached.
    virtual IoStatus RemoveTree(const std::string& path) {
        (void)path;
        return {ENOTSUP};
    }
    // An exclusive lock on a real folder (never through a link), taken
    // without waiting: EWOULDBLOCK while another holder has it, ENOENT
    // when the folder went before the lock was had. Another open of the
    // same folder, in this process too, is another holder.
    virtual OpenResult<FolderLock> LockFolder(const std::string& path) {
        (void)path;
        return {nullptr, ENOTSUP};
    }
    // Opens a folder itself, never through a symbolic link in its place
    // (ELOOP, or ENOTDIR as Linux says), for its mode; a final '/' is
    // ignored.
    virtual OpenResult<FolderHandle> OpenFolder(const std::string& path) {
        (void)path;
        return {nullptr, ENOTSUP};
    }
    // Creates a symbolic link at `link` that points at `target`; `link` must
    // not exist yet.
    virtual IoStatus MakeSymlink(const std::string& target, const std::string& link) = 0;
    // Makes the folder's entries (new, renamed or deleted names) durable.
    virtual IoStatus SyncFolder(const std::string& folder) = 0;
    // The room left where `folder` lies. ENOTSUP where it cannot be
    // measured; a caller then finds a full medium at its writes.
    virtual SpaceInfo FreeSpace(const std::string& folder) {
        (void)folder;
        return {ENOTSUP};
    }
    // The block size in which the file system holding both the file `from`
    // and the folder `folder` lets a copy from that file into a new one in
    // the folder share the source's blocks instead of copying them (a
    // reflink: btrfs and XFS do). A TransferFrom between two such files of
    // a range that starts on those blocks then moves no data. 0 where the
    // two lie on different file systems, on one that copies, or where it
    // cannot be told: a TransferFrom there is a copy inside the system.
    virtual std::int64_t SharedBlockSize(const std::string& from, const std::string& folder) {
        (void)from;
        (void)folder;
        return 0;
    }
    // Whether this user may make and remove names in the folder: a folder
    // without write permission, or on a read-only file system, says no
    // (EACCES, EROFS), the latter even to root.
    virtual IoStatus CheckWriteAccess(const std::string& folder) = 0;
};

}  // namespace cleavix
