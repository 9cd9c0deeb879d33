#include "joined_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_file_system.h"

namespace cleavix::cli {
namespace {

// As for standard input: a pipe this large takes a whole block per write
// where the reader keeps up; a smaller one (the system's limit) still works.
constexpr int kPipeBytes = 1 << 20;

// A description of our own on the pipe at standard output, non-blocking, or
// -1. Opened non-blocking too: a FIFO nobody reads any more refuses the open
// (ENXIO) instead of holding it; the shared descriptor then carries the
// data, and its first write says what became of the reader.
int ReopenPipe() {
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
    const int fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat reopened {};
    // Only the same pipe: /proc may show another system's view.
    if (::fstat(fd, &reopened) != 0 || reopened.st_dev != st.st_dev ||
        reopened.st_ino != st.st_ino) {
        ::close(fd);
        return -1;
    }
    (void)::fcntl(fd, F_SETPIPE_SZ, kPipeBytes);  // the system may refuse; the pipe still works
    return fd;
}

}  // namespace

std::unique_ptr<WritableFile> OpenJoinedStream(const std::atomic<bool>& stop) {
    if (const int own = ReopenPipe(); own >= 0)
        return AdoptWritableDescriptor(own, kDefaultFileBufferSize, &stop);
    const int shared = ::dup(STDOUT_FILENO);
    if (shared < 0) return nullptr;
    return AdoptWritableDescriptor(shared, kDefaultFileBufferSize);
}

}  // namespace cleavix::cli
