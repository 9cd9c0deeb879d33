#include "stale_temporaries.h"

#include <cerrno>
#include <vector>

#include "os.h"

namespace cleavix::lha {
namespace {

constexpr char kMark[] = ".cleavix-";
constexpr size_t kMarkSize = sizeof kMark - 1;
constexpr size_t kRandomSize = 6;

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Opened to be locked, never through a link, never waiting on a FIFO.
int OpenToLock(Os& os, int dir, const std::string& name, int* fd) {
    OpenHow how;
    how.noFollow = true;
    how.noWait = true;
    const int error = os.Open(dir, name, how, fd);
    if (error != EACCES) return error;
    // A temporary of a write-only entry may still be opened for writing.
    how.access = Access::kWrite;
    return os.Open(dir, name, how, fd);
}

void RemoveIfStale(Os& os, int dir, const std::string& name) {
    int fd = -1;
    if (OpenToLock(os, dir, name, &fd) != 0) return;  // not ours to judge
    FileInfo opened, named;
    // The lock shows that no writer holds it; the name is checked again
    // under the lock, so only the file that was locked goes.
    if (os.Stat(fd, &opened) == 0 && opened.regular && opened.links == 1 &&
        opened.owner == os.EffectiveUser() && (opened.mode & 07777) == kTemporaryMode &&
        os.TryLock(fd) == 0 && os.StatAt(dir, name, false, &named) == 0 &&
        named.device == opened.device && named.inode == opened.inode)
        (void)os.Remove(dir, name);  // what stays is swept next time
    (void)os.Close(fd);              // only read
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
    Os& os = CurrentOs();
    std::vector<std::string> names;
    if (os.ListFolder(dir, ".", &names) != 0) return;  // nothing to sweep then
    for (const std::string& name : names) {
        if (IsTemporaryName(name)) RemoveIfStale(os, dir, name);
    }
}

}  // namespace cleavix::lha
