#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lha/streams.h"

namespace cleavix::lha {

namespace {
constexpr size_t kWriteBuffer = 64 * 1024;

int WriteAll(int fd, const uint8_t* p, size_t n, uint64_t offset) {
    while (n > 0) {
        ssize_t w = pwrite(fd, p, n, static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return 1;
        p += w;
        n -= static_cast<size_t>(w);
        offset += static_cast<uint64_t>(w);
    }
    return 0;
}
}  // namespace

FileInput::~FileInput() {
    if (fd_ >= 0) close(fd_);
}

int64_t FileInput::Read(void* buffer, size_t size) {
    for (;;) {
        ssize_t n = read(fd_, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

int FileInput::Skip(uint64_t count) {
    struct stat st;
    off_t here = lseek(fd_, 0, SEEK_CUR);
    if (here < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return InputStream::Skip(count);
    if (count > static_cast<uint64_t>(st.st_size - here)) {
        lseek(fd_, 0, SEEK_END);
        return 1;
    }
    return lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0 ? 1 : 0;
}

int FileInput::Rewind() {
    return lseek(fd_, 0, SEEK_SET) == 0 ? 0 : 1;
}

int64_t FileInput::SizeHint() const {
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

FileOutput::FileOutput(int fd, uint64_t start)
    : fd_(fd), flushed_(start), buf_(new uint8_t[kWriteBuffer]) {}

FileOutput::~FileOutput() {
    Close();
}

int FileOutput::Flush(bool sync) {
    if (!failed_ && used_ > 0) {
        if (WriteAll(fd_, buf_.get(), used_, flushed_) != 0) failed_ = true;
        flushed_ += used_;
    }
    used_ = 0;
    if (!failed_ && sync && fsync(fd_) != 0) failed_ = true;
    return failed_ ? 1 : 0;
}

int FileOutput::Write(const void* data, size_t size) {
    if (failed_) return 1;
    const auto* p = static_cast<const uint8_t*>(data);
    // Large pieces (a decoder's chunk) go straight out.
    if (size >= kWriteBuffer) {
        if (Flush(false) != 0 || WriteAll(fd_, p, size, flushed_) != 0) return failed_ = true, 1;
        flushed_ += size;
        return 0;
    }
    if (used_ + size > kWriteBuffer && Flush(false) != 0) return 1;
    std::memcpy(buf_.get() + used_, p, size);
    used_ += size;
    return 0;
}

int FileOutput::WriteAt(uint64_t offset, const void* data, size_t size) {
    // A header patched while its entry is still in the buffer costs no call.
    if (!failed_ && offset >= flushed_ && offset + size <= flushed_ + used_) {
        std::memcpy(buf_.get() + (offset - flushed_), data, size);
        return 0;
    }
    if (Flush(false) != 0) return 1;
    if (WriteAll(fd_, static_cast<const uint8_t*>(data), size, offset) != 0) failed_ = true;
    return failed_ ? 1 : 0;
}

int FileOutput::Truncate(uint64_t size) {
    if (!failed_ && size >= flushed_ && size <= flushed_ + used_) {
        used_ = static_cast<size_t>(size - flushed_);
        return 0;
    }
    int rc = Flush(false);
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) rc = 1;
    flushed_ = size;
    return rc;
}

int FileOutput::Close() {
    if (fd_ < 0) return failed_ ? 1 : 0;
    int rc = Flush(false);
    if (close(fd_) != 0) rc = 1;
    fd_ = -1;
    return rc;
}

}  // namespace cleavix::lha
