#include <cerrno>
#include <cstring>

#include "lha/streams.h"
#include "os.h"

namespace cleavix::lha {

namespace {
constexpr size_t kWriteBuffer = 64 * 1024;

// 0, or the errno of the write that failed; a write that takes nothing is
// taken for a full medium.
int WriteAll(int fd, const uint8_t* p, size_t n, uint64_t offset) {
    while (n > 0) {
        size_t w = 0;
        if (const int error = CurrentOs().WriteAt(fd, p, n, offset, &w)) return error;
        if (w == 0) return ENOSPC;
        p += w;
        n -= w;
        offset += w;
    }
    return 0;
}
}  // namespace

FileInput::~FileInput() {
    if (fd_ >= 0) (void)CurrentOs().Close(fd_);  // read only: nothing is lost
}

int64_t FileInput::Read(void* buffer, size_t size) {
    size_t got = 0;
    if (const int error = CurrentOs().Read(fd_, buffer, size, &got)) {
        error_ = error;
        return -1;
    }
    return static_cast<int64_t>(got);
}

int FileInput::Skip(uint64_t count) {
    Os& os = CurrentOs();
    FileInfo info;
    int64_t here = 0, at = 0;
    if (os.Seek(fd_, 0, SeekFrom::kHere, &here) != 0 || os.Stat(fd_, &info) != 0 || !info.regular)
        return InputStream::Skip(count);
    if (count > static_cast<uint64_t>(info.size - here)) {
        (void)os.Seek(fd_, 0, SeekFrom::kEnd, &at);  // the skip fails whatever it does
        return 1;
    }
    return os.Seek(fd_, static_cast<int64_t>(count), SeekFrom::kHere, &at) != 0 ? 1 : 0;
}

int FileInput::Rewind() {
    int64_t at = 0;
    return CurrentOs().Seek(fd_, 0, SeekFrom::kStart, &at) == 0 && at == 0 ? 0 : 1;
}

int64_t FileInput::SizeHint() const {
    FileInfo info;
    if (CurrentOs().Stat(fd_, &info) != 0 || !info.regular) return -1;
    return info.size;
}

FileOutput::FileOutput(int fd, uint64_t start)
    : fd_(fd), flushed_(start), buf_(new uint8_t[kWriteBuffer]) {}

FileOutput::~FileOutput() {
    (void)Close();  // a caller that cares has closed it and looked
}

int FileOutput::Fail(int error) {
    failed_ = true;
    if (error_ == 0) error_ = error;
    return 1;
}

int FileOutput::Flush(bool sync) {
    if (!failed_ && used_ > 0) {
        if (const int error = WriteAll(fd_, buf_.get(), used_, flushed_)) Fail(error);
        flushed_ += used_;
    }
    used_ = 0;
    if (!failed_ && sync) {
        if (const int error = CurrentOs().Sync(fd_)) Fail(error);
    }
    return failed_ ? 1 : 0;
}

int FileOutput::Write(const void* data, size_t size) {
    if (failed_) return 1;
    const auto* p = static_cast<const uint8_t*>(data);
    // Large pieces (a decoder's chunk) go straight out.
    if (size >= kWriteBuffer) {
        if (Flush(false) != 0) return 1;
        if (const int error = WriteAll(fd_, p, size, flushed_)) return Fail(error);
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
    if (const int error = WriteAll(fd_, static_cast<const uint8_t*>(data), size, offset))
        return Fail(error);
    return 0;
}

int FileOutput::Truncate(uint64_t size) {
    if (!failed_ && size >= flushed_ && size <= flushed_ + used_) {
        used_ = static_cast<size_t>(size - flushed_);
        return 0;
    }
    int rc = Flush(false);
    if (const int error = CurrentOs().Truncate(fd_, size)) {
        if (error_ == 0) error_ = error;
        rc = 1;
    }
    flushed_ = size;
    return rc;
}

int FileOutput::Close() {
    if (fd_ < 0) return failed_ ? 1 : 0;
    int rc = Flush(false);
    if (const int error = CurrentOs().Close(fd_)) {
        if (error_ == 0) error_ = error;
        rc = 1;
    }
    fd_ = -1;
    return rc;
}

}  // namespace cleavix::lha
