#include "archive_copy.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "os.h"

namespace cleavix::lha {

BesideFile::~BesideFile() {
    Os& os = CurrentOs();
    if (fd >= 0) (void)os.Close(fd);                           // a file that is being removed
    if (!path.empty()) (void)os.Remove(kCurrentFolder, path);  // at worst a hidden leftover
}

int CreateBeside(const std::string& archive, unsigned mode, BesideFile* file) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    Os& os = CurrentOs();
    const size_t slash = archive.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : archive.substr(0, slash + 1);
    const std::string base = archive.substr(folder.size());
    OpenHow how;
    how.access = Access::kReadWrite;
    how.createNew = true;
    how.mode = mode;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        unsigned char random[6];
        if (const int failed = os.RandomBytes(random, sizeof random)) return failed;
        std::string path = folder;
        path += '.';
        path += base;
        path += '.';
        for (unsigned char r : random) path += kChars[r % (sizeof kChars - 1)];
        error = os.Open(kCurrentFolder, path, how, &file->fd);
        if (error == 0) file->path = path;
    }
    return error;
}

int CopyRange(int in, uint64_t from, uint64_t to, int out) {
    Os& os = CurrentOs();
    bool inKernel = true;
    std::vector<uint8_t> buf;
    while (from < to) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(to - from, 1u << 30));
        if (inKernel) {
            size_t n = 0;
            const int error = os.CopyInKernel(in, &from, out, want, &n);
            if (error == 0 && n > 0) continue;
            if (error == 0) return EIO;  // the file is shorter than it was
            // Across file systems, or a kernel or file system without it.
            if (error != EXDEV && error != ENOSYS && error != EINVAL && error != EOPNOTSUPP)
                return error;
            inKernel = false;
            buf.resize(256 * 1024);
        }
        const size_t piece = std::min(want, buf.size());
        size_t n = 0;
        if (const int error = os.ReadAt(in, buf.data(), piece, from, &n)) return error;
        if (n == 0) return EIO;
        for (size_t done = 0; done < n;) {
            size_t w = 0;
            if (const int error = os.Write(out, buf.data() + done, n - done, &w)) return error;
            if (w == 0) return ENOSPC;
            done += w;
        }
        from += n;
    }
    return 0;
}

}  // namespace cleavix::lha
