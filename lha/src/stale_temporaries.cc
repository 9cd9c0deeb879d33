#include "stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cleavix::lha {
namespace {

constexpr char kMark[] = ".cleavix-";
constexpr size_t kMarkSize = sizeof kMark - 1;
constexpr size_t kRandomSize = 6;

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Opened to be locked, never through a link, never waiting on a FIFO.
int OpenToLock(int dir, const char* name) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(dir, name, O_RDONLY | kFlags);
    // A temporary of a write-only entry may still be opened for writing.
    if (fd < 0 && errno == EACCES) fd = openat(dir, name, O_WRONLY | kFlags);
    return fd;
}

void RemoveIfStale(int dir, const char* name) {
    const int fd = OpenToLock(dir, name);
    if (fd < 0) return;
    struct stat opened, named;
    // The lock shows that no writer holds it; the name is checked again
    // under the lock, so only the file that was locked goes.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        unlinkat(dir, name, 0);
    close(fd);
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
    // "." + at least one byte of the real name + ".cleavix-" + six letters.
    if (name.size() < 2 + kMarkSize + kRandomSize || name[0] != '.') return false;
    const size_t mark = name.size() - kRandomSize - kMarkSize;
    if (name.compare(mark, kMarkSize, kMark) != 0) return false;
    for (size_t i = name.size() - kRandomSize; i < name.size(); ++i)
        if (!IsAsciiLetterOrDigit(name[i])) return false;
    return true;
}

void RemoveStaleTemporaries(int dir) {
    // A descriptor of its own: the listing moves its position.
    const int listed = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* d = fdopendir(listed);
    if (d == nullptr) {
        close(listed);
        return;
    }
    while (const dirent* e = readdir(d)) {
        if (IsTemporaryName(e->d_name)) RemoveIfStale(dir, e->d_name);
    }
    closedir(d);
}

}  // namespace cleavix::lha
