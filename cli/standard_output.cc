#include "standard_output.h"

#include <cerrno>
#include <cstddef>

#include "common/failure_detail.h"
#include "platform/terminal_io.h"

namespace cleavix::cli {
namespace {

struct Output {
    int fd;
    int firstError = 0;
};

ssize_t WriteOutput(void* cookie, const char* data, std::size_t size) {
    auto* output = static_cast<Output*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t n =
            WriteSome(output->fd, data + done, static_cast<std::int64_t>(size - done));
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (output->firstError == 0) output->firstError = errno;
        break;
    }
    // Fewer bytes than asked marks the stream as failed.
    return static_cast<ssize_t>(done);
}

int CloseOutputCookie(void* cookie) {
    auto* output = static_cast<Output*>(cookie);
    const int closeError = CloseDescriptor(output->fd);
    if (closeError != 0 && output->firstError == 0) output->firstError = closeError;
    const int error = output->firstError;
    delete output;
    if (error == 0) return 0;
    errno = error;
    return -1;
}

}  // namespace

std::FILE* OpenOutput(int fd) {
    cookie_io_functions_t functions{};
    functions.write = WriteOutput;
    functions.close = CloseOutputCookie;
    auto* output = new Output{fd};
    std::FILE* stream = fopencookie(output, "w", functions);
    if (stream == nullptr) {
        delete output;
        return nullptr;
    }
    // A terminal sees each line as it is printed, as with stdio's own.
    if (IsTerminal(fd)) std::setvbuf(stream, nullptr, _IOLBF, 0);
    return stream;
}

bool CloseOutput(std::FILE* out, std::FILE* err) {
    const bool failedBefore = std::ferror(out) != 0;
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    const int flushError = errno;
    errno = 0;
    const bool closed = std::fclose(out) == 0;
    const int closeError = errno;
    if (!failedBefore && flushed && closed) return true;
    // After an earlier failed write, the close of a stream from OpenOutput
    // names that first failure; otherwise the flush's reason comes first.
    int error = flushError != 0 ? flushError : closeError;
    if (failedBefore && closeError != 0) error = closeError;
    std::fprintf(err, "cleavix-cli: standard output: %s\n",
                 error != 0 ? DescribeError(error).c_str() : "write error");
    return false;
}

}  // namespace cleavix::cli
