#include "archive_copy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace cleavix::lha {

BesideFile::~BesideFile() {
    if (fd >= 0) close(fd);
    if (!path.empty()) unlink(path.c_str());
}

int CreateBeside(const std::string& archive, mode_t mode, BesideFile* file) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t slash = archive.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : archive.substr(0, slash + 1);
    const std::string base = archive.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != sizeof random) return -1;
        std::string path = folder;
        path += '.';
        path += base;
        path += '.';
        for (unsigned char r : random) path += kChars[r % (sizeof kChars - 1)];
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            file->path = path;
            file->fd = fd;
            return 0;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

int CopyRange(int in, uint64_t from, uint64_t to, int out) {
    bool inKernel = true;
    std::vector<uint8_t> buf;
    while (from < to) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(to - from, 1u << 30));
        if (inKernel) {
            loff_t offset = static_cast<loff_t>(from);
            const ssize_t n = copy_file_range(in, &offset, out, nullptr, want, 0);
            if (n > 0) {
                from += static_cast<uint64_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) return errno = EIO, 1;  // the file is shorter than it was
            // Across file systems, or a kernel or file system without it.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return 1;
            inKernel = false;
            buf.resize(256 * 1024);
        }
        const size_t piece = std::min(want, buf.size());
        const ssize_t n = pread(in, buf.data(), piece, static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? (errno = EIO, 1) : 1;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return 1;
            done += w;
        }
        from += static_cast<uint64_t>(n);
    }
    return 0;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link fails on an existing name too.
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    unlink(from.c_str());
    return 0;
}

}  // namespace cleavix::lha
