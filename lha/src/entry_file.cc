#include "entry_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lha/streams.h"

namespace cleavix::lha {
namespace {

// Enough of the real name to tell whose temporary file it is, short enough
// that the whole stays within NAME_MAX.
constexpr size_t kNameInTemp = 200;

int CreateTemp(int dir, const std::string& name, unsigned mode, std::string* temp) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != sizeof random) return -1;
        // Appended piece by piece: gcc 12 sees overlaps that are not there
        // in a chain of + on a literal (-Wrestrict).
        temp->assign(1, '.');
        temp->append(name.data(), std::min(name.size(), kNameInTemp));
        temp->append(".cleavix-");
        for (unsigned char r : random) *temp += kChars[r % (sizeof kChars - 1)];
        int fd =
            openat(dir, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return fd;
        if (fd < 0) continue;
        // Locked for the writer's life, so that another extraction's sweep
        // (stale_temporaries.h) passes it by. A sweep may have taken the new
        // file in the moment before the lock: it then holds the lock, or has
        // removed the file, and another name is tried. A file system without
        // such locks still gets its temporary; no sweep can lock it either.
        const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat st;
        if (!taken && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Gives `temp` the name `name` unless something of that name exists.
int RenameNoReplace(int dir, const std::string& temp, const std::string& name) {
    if (renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link fails on an existing name too.
    if (linkat(dir, temp.c_str(), dir, name.c_str(), 0) != 0) return -1;
    unlinkat(dir, temp.c_str(), 0);
    return 0;
}

bool LookUpUser(const EntryInfo& e, uid_t* uid) {
    char buf[4096];
    struct passwd pw, *found = nullptr;
    // A stored name decides alone: its number may belong to someone else here.
    if (!e.userName.empty()) {
        if (getpwnam_r(e.userName.c_str(), &pw, buf, sizeof buf, &found) != 0 || found == nullptr)
            return false;
        *uid = found->pw_uid;
        return true;
    }
    if (e.hasOwnerIds && getpwuid_r(e.uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr) {
        *uid = found->pw_uid;
        return true;
    }
    return false;
}

bool LookUpGroup(const EntryInfo& e, gid_t* gid) {
    char buf[4096];
    struct group gr, *found = nullptr;
    if (!e.groupName.empty()) {
        if (getgrnam_r(e.groupName.c_str(), &gr, buf, sizeof buf, &found) != 0 || found == nullptr)
            return false;
        *gid = found->gr_gid;
        return true;
    }
    if (e.hasOwnerIds && getgrgid_r(e.gid, &gr, buf, sizeof buf, &found) == 0 && found != nullptr) {
        *gid = found->gr_gid;
        return true;
    }
    return false;
}

}  // namespace

unsigned PermissionBits(const EntryInfo& e, bool folder) {
    if (!e.hasUnixMode) return folder ? 0777 : 0666;
    return e.unixMode & 0777;
}

int RestoreOwner(int fd, const EntryInfo& e) {
    if (!e.hasOwnerIds && e.userName.empty() && e.groupName.empty()) return 0;
    if (geteuid() != 0) return 0;
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    bool haveUser = LookUpUser(e, &uid), haveGroup = LookUpGroup(e, &gid);
    if (!haveUser && !haveGroup) return 0;
    return fchown(fd, uid, gid);
}

int WriteEntryFile(ArchiveReader& reader, const EntryInfo& e, int dir, Status* status,
                   std::string* why) {
    *status = Status::kOk;
    struct stat existing;
    if (fstatat(dir, e.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        *why = "exists, not overwritten";
        return 1;
    }
    std::string temp;
    // Created with the stored permissions (the umask applies): a file that
    // is to be read-only is still writable through this descriptor.
    int fd = CreateTemp(dir, e.name, PermissionBits(e, false), &temp);
    if (fd < 0) {
        *why = std::strerror(errno);
        return 1;
    }
    // The lock lives as long as any descriptor of the file: this one keeps
    // it until the file has its name (or is removed).
    const int lock = dup(fd);
    if (lock < 0) {
        *why = std::strerror(errno);
        close(fd);
        unlinkat(dir, temp.c_str(), 0);
        return 1;
    }
    Status st;
    {
        FileOutput out(fd, 0);
        st = reader.Extract(out);
        if (out.Flush(false) != 0 && st == Status::kOk) st = Status::kWriteError;
        // The owner first: a change of owner may clear permission bits.
        if (st == Status::kOk) RestoreOwner(fd, e);
        if (st == Status::kOk && e.hasMtime) {
            struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(e.mtime), 0}};
            futimens(fd, times);
        }
        // On the disk before it takes its name: a crash after the rename
        // must not leave an empty or partial file under the stored name.
        if (st == Status::kOk && fsync(fd) != 0) st = Status::kWriteError;
        if (out.Close() != 0 && st == Status::kOk) st = Status::kWriteError;
    }
    if (st == Status::kOk && RenameNoReplace(dir, temp, e.name) != 0) {
        *why = errno == EEXIST ? "exists, not overwritten" : std::strerror(errno);
        unlinkat(dir, temp.c_str(), 0);
        close(lock);
        return 1;
    }
    close(lock);
    if (st == Status::kOk) return 0;
    unlinkat(dir, temp.c_str(), 0);
    *status = st;
    *why = StatusText(st);
    return 1;
}

}  // namespace cleavix::lha
