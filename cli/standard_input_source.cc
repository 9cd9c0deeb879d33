#include "standard_input_source.h"

#include <cerrno>

#include "platform/terminal_io.h"

namespace cleavix::cli {
namespace {

// How often a silent pipe is looked at for a stop.
constexpr int kStopCheckMs = 100;
// A pipe this large hands over a whole block per read where the writer is
// fast enough; a smaller one (the system's limit) still works.
constexpr int kPipeBytes = 1 << 20;

}  // namespace

StandardInputSource::StandardInputSource(const std::atomic<bool>& stop, int fd)
    : stop_(stop), fd_(fd) {
    EnlargePipe(fd_, kPipeBytes);
}

ReadResult StandardInputSource::Read(char* data, std::int64_t size) {
    std::int64_t done = 0;
    while (done < size && !atEnd_ && pendingError_ == 0) {
        if (stop_.load()) return {0, ECANCELED};
        // Once some bytes are in, a writer that pauses ends the block, so
        // that a slow pipe's data reach the pieces as they come.
        const int polled = WaitReadable(fd_, done > 0 ? 0 : kStopCheckMs);
        if (polled == 0 && done > 0) break;
        if (polled < 0 && errno != EINTR) {
            pendingError_ = errno;
            break;
        }
        if (polled <= 0) continue;
        const std::int64_t got = ReadSome(fd_, data + done, size - done);
        if (got > 0) {
            done += got;
        } else if (got == 0) {
            atEnd_ = true;
        } else if (errno != EINTR && errno != EAGAIN) {
            pendingError_ = errno;
        }
    }
    if (done == 0 && pendingError_ != 0) return {0, pendingError_};
    return {done, 0};
}

}  // namespace cleavix::cli
