// Every call of the operating system the library makes, and nothing else.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "os.h"

namespace cleavix::lha {
namespace {

static_assert(kCurrentFolder == AT_FDCWD);

int Flags(const OpenHow& how) {
    int flags = O_CLOEXEC;
    switch (how.access) {
        case Access::kRead:
            flags |= O_RDONLY;
            break;
        case Access::kWrite:
            flags |= O_WRONLY;
            break;
        case Access::kReadWrite:
            flags |= O_RDWR;
            break;
    }
    // A new file is never made through a link planted under its name.
    if (how.createNew) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
    if (how.folder) flags |= O_DIRECTORY;
    if (how.noFollow) flags |= O_NOFOLLOW;
    if (how.noWait) flags |= O_NONBLOCK | O_NOCTTY;
    return flags;
}

void Fill(const struct stat& st, FileInfo* info) {
    info->mode = st.st_mode;
    info->regular = S_ISREG(st.st_mode);
    info->folder = S_ISDIR(st.st_mode);
    info->link = S_ISLNK(st.st_mode);
    info->device = st.st_dev;
    info->inode = st.st_ino;
    info->links = st.st_nlink;
    info->owner = st.st_uid;
    info->size = st.st_size;
    info->mtimeSeconds = st.st_mtim.tv_sec;
    info->mtimeNanoseconds = st.st_mtim.tv_nsec;
    info->ctimeSeconds = st.st_ctim.tv_sec;
    info->ctimeNanoseconds = st.st_ctim.tv_nsec;
}

// The count of a call that moves bytes, retried when interrupted.
template <typename Call>
int Count(size_t* done, Call call) {
    for (;;) {
        const ssize_t n = call();
        if (n >= 0) {
            *done = static_cast<size_t>(n);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

int Result(int rc) {
    return rc == 0 ? 0 : errno;
}

class PosixOs final : public Os {
  public:
    int Open(int dir, const std::string& path, const OpenHow& how, int* fd) override {
        const int opened = openat(dir, path.c_str(), Flags(how), how.mode);
        if (opened < 0) return errno;
        *fd = opened;
        return 0;
    }

    int Duplicate(int fd, int* copy) override {
        const int made = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (made < 0) return errno;
        *copy = made;
        return 0;
    }

    int Close(int fd) override { return Result(close(fd)); }

    int SetBlocking(int fd) override {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0) return errno;
        return Result(fcntl(fd, F_SETFL, flags & ~O_NONBLOCK));
    }

    int TryLock(int fd) override { return Result(flock(fd, LOCK_EX | LOCK_NB)); }

    int Read(int fd, void* buffer, size_t size, size_t* got) override {
        return Count(got, [&] { return read(fd, buffer, size); });
    }

    int ReadAt(int fd, void* buffer, size_t size, uint64_t offset, size_t* got) override {
        return Count(got, [&] { return pread(fd, buffer, size, static_cast<off_t>(offset)); });
    }

    int Write(int fd, const void* data, size_t size, size_t* wrote) override {
        return Count(wrote, [&] { return write(fd, data, size); });
    }

    int WriteAt(int fd, const void* data, size_t size, uint64_t offset, size_t* wrote) override {
        return Count(wrote, [&] { return pwrite(fd, data, size, static_cast<off_t>(offset)); });
    }

    int CopyInKernel(int in, uint64_t* from, int out, size_t size, size_t* copied) override {
        loff_t offset = static_cast<loff_t>(*from);
        const int rc =
            Count(copied, [&] { return copy_file_range(in, &offset, out, nullptr, size, 0); });
        if (rc == 0) *from = static_cast<uint64_t>(offset);
        return rc;
    }

    int Seek(int fd, int64_t offset, SeekFrom from, int64_t* at) override {
        const int whence = from == SeekFrom::kStart  ? SEEK_SET
                           : from == SeekFrom::kHere ? SEEK_CUR
                                                     : SEEK_END;
        const off_t to = lseek(fd, static_cast<off_t>(offset), whence);
        if (to < 0) return errno;
        *at = to;
        return 0;
    }

    int Truncate(int fd, uint64_t size) override {
        return Result(ftruncate(fd, static_cast<off_t>(size)));
    }

    int Sync(int fd) override { return Result(fsync(fd)); }

    int SyncFileSystem(int fd) override { return Result(syncfs(fd)); }

    bool SyncFileSystemCovers(int fd) override {
        struct statfs fs;
        if (fstatfs(fd, &fs) != 0) return false;
        switch (static_cast<unsigned long>(fs.f_type)) {
            case EXT4_SUPER_MAGIC:  // ext2 and ext3 as well
            case XFS_SUPER_MAGIC:
            case BTRFS_SUPER_MAGIC:
            case F2FS_SUPER_MAGIC:
            case TMPFS_MAGIC:  // nothing reaches a disk either way
                return true;
            default:
                return false;
        }
    }

    int StartWriteback(int fd) override {
        return Result(sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE));
    }

    int Stat(int fd, FileInfo* info) override {
        struct stat st;
        if (fstat(fd, &st) != 0) return errno;
        Fill(st, info);
        return 0;
    }

    int StatAt(int dir, const std::string& path, bool follow, FileInfo* info) override {
        struct stat st;
        if (fstatat(dir, path.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return errno;
        Fill(st, info);
        return 0;
    }

    int RealPath(const std::string& path, std::string* real) override {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) return errno;
        *real = resolved;
        return 0;
    }

    int ListFolder(int dir, const std::string& path, std::vector<std::string>* names) override {
        // A descriptor of its own: the listing moves its position.
        const int listed = openat(dir, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed < 0) return errno;
        DIR* d = fdopendir(listed);
        if (d == nullptr) {
            const int error = errno;
            close(listed);
            return error;
        }
        names->clear();
        while (const dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names->push_back(e->d_name);
        }
        closedir(d);
        return 0;
    }

    int SetMode(int fd, unsigned mode) override {
        return Result(fchmod(fd, static_cast<mode_t>(mode)));
    }

    int SetModifiedTime(int fd, int64_t seconds) override {
        struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
        return Result(futimens(fd, times));
    }

    int SetOwner(int fd, uint32_t uid, uint32_t gid) override {
        return Result(fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid)));
    }

    int MakeFolder(int dir, const std::string& name, unsigned mode) override {
        return Result(mkdirat(dir, name.c_str(), static_cast<mode_t>(mode)));
    }

    int Remove(int dir, const std::string& name) override {
        return Result(unlinkat(dir, name.c_str(), 0));
    }

    int Rename(int fromDir, const std::string& from, int toDir, const std::string& to) override {
        return Result(renameat(fromDir, from.c_str(), toDir, to.c_str()));
    }

    int RenameNoReplace(int fromDir, const std::string& from, int toDir,
                        const std::string& to) override {
        if (renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return errno;
        // A file system without the flag: a hard link fails on an existing name too.
        if (linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0) return errno;
        unlinkat(fromDir, from.c_str(), 0);
        return 0;
    }

    int RandomBytes(void* buffer, size_t size) override {
        const ssize_t n = getrandom(buffer, size, 0);
        if (n < 0) return errno;
        return static_cast<size_t>(n) == size ? 0 : EAGAIN;
    }

    bool IsRoot() override { return geteuid() == 0; }
    uint32_t EffectiveUser() override { return geteuid(); }

    bool FindUser(const std::string& name, uint32_t id, uint32_t* uid) override {
        char buf[4096];
        struct passwd pw, *found = nullptr;
        const int rc = name.empty()
                           ? getpwuid_r(static_cast<uid_t>(id), &pw, buf, sizeof buf, &found)
                           : getpwnam_r(name.c_str(), &pw, buf, sizeof buf, &found);
        if (rc != 0 || found == nullptr) return false;
        *uid = found->pw_uid;
        return true;
    }

    bool FindGroup(const std::string& name, uint32_t id, uint32_t* gid) override {
        char buf[4096];
        struct group gr, *found = nullptr;
        const int rc = name.empty()
                           ? getgrgid_r(static_cast<gid_t>(id), &gr, buf, sizeof buf, &found)
                           : getgrnam_r(name.c_str(), &gr, buf, sizeof buf, &found);
        if (rc != 0 || found == nullptr) return false;
        *gid = found->gr_gid;
        return true;
    }

    // Read from /proc: setting the umask even for a moment would race with
    // files other threads create meanwhile.
    unsigned Umask() override {
        FILE* f = std::fopen("/proc/self/status", "re");
        unsigned mask = 077;  // the strictest guess when the system does not say
        if (f != nullptr) {
            char line[128];
            while (std::fgets(line, sizeof line, f) != nullptr) {
                if (std::strncmp(line, "Umask:", 6) != 0) continue;
                char* end = nullptr;
                const unsigned long value = std::strtoul(line + 6, &end, 8);
                if (end != line + 6) mask = static_cast<unsigned>(value & 0777);
                break;
            }
            std::fclose(f);
        }
        return mask;
    }

    size_t OpenFileLimit() override {
        struct rlimit limit;
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return SIZE_MAX;
        return static_cast<size_t>(limit.rlim_cur);
    }

    int UsableProcessors() override {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
        const int n = CPU_COUNT(&set);
        return n > 0 ? n : 1;
    }
};

std::atomic<Os*> current{nullptr};

}  // namespace

Os& SystemOs() {
    static PosixOs os;
    return os;
}

Os& CurrentOs() {
    Os* os = current.load(std::memory_order_acquire);
    return os != nullptr ? *os : SystemOs();
}

ScopedOs::ScopedOs(Os& os) : previous_(current.exchange(&os, std::memory_order_acq_rel)) {}

ScopedOs::~ScopedOs() {
    current.store(previous_, std::memory_order_release);
}

}  // namespace cleavix::lha
