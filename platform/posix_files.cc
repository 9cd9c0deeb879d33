// Buffered read and write handles over a POSIX descriptor.
//
// The reader moves a request that is at least a buffer long straight into
// the caller's memory; the writer sends what waits in its buffer together
// with any request that would fill it (writev), so large transfers are
// copied once. Only small requests pass through the buffer, which is
// allocated on first use.
// Between two regular files the writer can also have the system move the
// bytes itself (copy_file_range), so they are not copied at all; from a
// regular file into a pipe likewise (splice).
// Both also read and write at given offsets (pread, pwrite), for jobs that
// move several parts of one file on several threads at once.
// A writer over a non-blocking descriptor (a pipe of the program's own)
// waits for room with poll, in slices between which it looks at its stop
// flag: a reader at the other end that keeps still cannot hold the program.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/posix_file_system.h"

namespace cleavix {
namespace {

bool IsRegular(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsPipe(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

class PosixReadableFile : public ReadableFile {
  public:
    PosixReadableFile(int fd, std::int64_t bufferSize) : fd_(fd), bufferSize_(bufferSize) {}
    ~PosixReadableFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    ReadResult Read(char* data, std::int64_t size) override {
        if (fd_ < 0) return {0, EBADF};
        std::int64_t done = TakeBuffered(data, size);
        while (done < size && !atEnd_ && pendingError_ == 0) {
            const std::int64_t want = size - done;
            if (want >= bufferSize_) {
                const std::int64_t got = ReadOnce(data + done, want);
                if (got > 0) done += got;
            } else {
                if (buffer_.empty()) buffer_.resize(static_cast<std::size_t>(bufferSize_));
                const std::int64_t got = ReadOnce(buffer_.data(), bufferSize_);
                if (got <= 0) break;
                begin_ = 0;
                end_ = got;
                done += TakeBuffered(data + done, want);
            }
        }
        if (done == 0 && pendingError_ != 0) {
            const int error = pendingError_;
            pendingError_ = 0;
            return {0, error};
        }
        return {done, 0};
    }

    IoStatus Seek(std::int64_t offset) override {
        if (fd_ < 0) return {EBADF};
        if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return {errno};
        begin_ = end_ = 0;
        atEnd_ = false;
        pendingError_ = 0;
        return {};
    }

    // Not a pipe or a terminal, which have no offsets.
    bool CanReadAt() const override { return fd_ >= 0 && IsRegular(fd_); }

    ReadResult ReadAt(std::int64_t offset, char* data, std::int64_t size) override {
        if (fd_ < 0) return {0, EBADF};
        std::int64_t done = 0;
        while (done < size) {
            const ssize_t got =
                ::pread(fd_, data + done, static_cast<std::size_t>(size - done), offset + done);
            if (got > 0) {
                done += got;
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                // What came before the failure is handed over; the next
                // call, from where it stopped, meets the failure itself.
                if (done > 0) break;
                return {0, errno};
            }
        }
        return {done, 0};
    }

    IoStatus Close() override {
        if (fd_ < 0) return {EBADF};
        const int rc = ::close(fd_);
        fd_ = -1;
        return {rc == 0 ? 0 : errno};
    }

    // The descriptor, when the system may move bytes from it directly: no
    // byte waits in the buffer and no failure waits to be reported.
    int UnbufferedDescriptor() const { return begin_ == end_ && pendingError_ == 0 ? fd_ : -1; }

  private:
    std::int64_t TakeBuffered(char* data, std::int64_t size) {
        const std::int64_t n = std::min(size, end_ - begin_);
        if (n > 0) std::memcpy(data, buffer_.data() + begin_, static_cast<std::size_t>(n));
        begin_ += n;
        return n;
    }

    // One read(2), retried on EINTR; notes the end of the file or the error.
    std::int64_t ReadOnce(char* data, std::int64_t size) {
        for (;;) {
            const ssize_t got = ::read(fd_, data, static_cast<std::size_t>(size));
            if (got > 0) return got;
            if (got == 0) {
                atEnd_ = true;
                return 0;
            }
            if (errno == EINTR) continue;
            pendingError_ = errno;
            return -1;
        }
    }

    int fd_;
    std::int64_t bufferSize_;
    std::vector<char> buffer_;
    std::int64_t begin_ = 0;
    std::int64_t end_ = 0;
    bool atEnd_ = false;
    int pendingError_ = 0;
};

// How long a write waits for room before it looks at its stop flag again:
// a stop is seen well within a second, and a wait costs few wake-ups.
constexpr int kStopCheckMs = 150;

class PosixWritableFile : public WritableFile {
  public:
    PosixWritableFile(int fd, std::int64_t bufferSize, const std::atomic<bool>* stop)
        : fd_(fd), bufferSize_(bufferSize), stop_(stop) {}
    ~PosixWritableFile() override {
        if (fd_ >= 0) (void)Close();  // a caller that cared has closed it already
    }

    IoStatus Write(const char* data, std::int64_t size) override {
        if (fd_ < 0) return {EBADF};
        if (used_ + size < bufferSize_) {
            Append(data, size);
            return {};
        }
        // Enough for a system call: what waits in the buffer and the whole
        // request go out together, so the buffer is empty again and the
        // caller's bytes are never copied into it.
        const std::int64_t buffered = used_;
        used_ = 0;
        return WriteAll(buffer_.get(), buffered, data, size);
    }

    IoStatus Flush() override {
        if (fd_ < 0) return {EBADF};
        const std::int64_t n = used_;
        used_ = 0;
        return WriteAll(buffer_.get(), n, nullptr, 0);
    }

    IoStatus Sync() override {
        if (IoStatus s = Flush(); !s.ok()) return s;
        if (::fdatasync(fd_) != 0) return {errno};
        return {};
    }

    TransferResult TransferFrom(ReadableFile& source, std::int64_t size) override {
        auto* reader = dynamic_cast<PosixReadableFile*>(&source);
        const int in = reader != nullptr ? reader->UnbufferedDescriptor() : -1;
        // Only from a regular file, into another or into a pipe: some
        // special files report no data to an in-system copy although they
        // have some.
        if (fd_ < 0 || in < 0 || !IsRegular(in)) return {0, 0, true};
        const bool intoPipe = IsPipe(fd_);
        if (!intoPipe && !IsRegular(fd_)) return {0, 0, true};
        if (IoStatus s = Flush(); !s.ok()) return {0, s.error, false};
        std::int64_t done = 0;
        while (done < size) {
            const auto want = static_cast<std::size_t>(size - done);
            // Into a pipe the system hands on the file's cached pages
            // themselves, which the reader at the other end then copies out.
            const ssize_t n = intoPipe ? ::splice(in, nullptr, fd_, nullptr, want, SPLICE_F_MOVE)
                                       : ::copy_file_range(in, nullptr, fd_, nullptr, want, 0);
            if (n > 0) {
                done += n;
            } else if (n == 0) {
                break;
            } else if (intoPipe && errno == EAGAIN) {
                // A full pipe of our own: the bytes moved so far count.
                if (IoStatus room = WaitForRoom(); !room.ok()) return {done, room.error, false};
            } else if (errno != EINTR) {
                // Not possible here (another file system, an old kernel), or
                // failed: Read and Write go on from where the copy stopped
                // and tell a read error from a write error.
                return {done, 0, true};
            }
        }
        return {done, 0, false};
    }

    bool CanWriteAt() const override { return fd_ >= 0; }

    IoStatus WriteAt(std::int64_t offset, const char* data, std::int64_t size) override {
        if (fd_ < 0) return {EBADF};
        // Only looked at, never changed, when nothing is buffered: threads
        // writing other parts of the file at the same time all pass here.
        if (used_ > 0) {
            if (IoStatus s = Flush(); !s.ok()) return s;
        }
        while (size > 0) {
            const ssize_t put = ::pwrite(fd_, data, Bytes(size), offset);
            if (put < 0) {
                if (errno == EINTR) continue;
                return {errno};
            }
            data += put;
            offset += put;
            size -= put;
        }
        return {};
    }

    IoStatus Truncate(std::int64_t size) override {
        if (fd_ < 0) return {EBADF};
        if (IoStatus s = Flush(); !s.ok()) return s;
        return {::ftruncate(fd_, size) == 0 ? 0 : errno};
    }

    IoStatus SetModifiedTime(std::int64_t nanoseconds) override {
        if (fd_ < 0) return {EBADF};
        if (IoStatus s = Flush(); !s.ok()) return s;
        constexpr std::int64_t kPerSecond = 1'000'000'000;
        std::int64_t seconds = nanoseconds / kPerSecond;
        std::int64_t rest = nanoseconds % kPerSecond;
        if (rest < 0) {
            --seconds;
            rest += kPerSecond;
        }
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {static_cast<time_t>(seconds), static_cast<long>(rest)}};
        return {::futimens(fd_, times) == 0 ? 0 : errno};
    }

    IoStatus Close() override {
        if (fd_ < 0) return {EBADF};
        const IoStatus flushed = Flush();
        const int rc = ::close(fd_);
        fd_ = -1;
        if (!flushed.ok()) return flushed;
        return {rc == 0 ? 0 : errno};
    }

  private:
    void Append(const char* data, std::int64_t size) {
        if (size <= 0) return;
        // Left uninitialised: a split of many small pieces gets a buffer
        // for each piece, and zeroing 1 MiB for a few KB cost more than the
        // pieces' own writes.
        if (!buffer_) buffer_.reset(new char[static_cast<std::size_t>(bufferSize_)]);
        std::memcpy(buffer_.get() + used_, data, static_cast<std::size_t>(size));
        used_ += size;
    }

    // Writes `first` and then `second` (either may be empty) with as few
    // system calls as the system allows, retried on EINTR and short writes.
    IoStatus WriteAll(const char* first, std::int64_t firstSize, const char* second,
                      std::int64_t secondSize) {
        while (firstSize + secondSize > 0) {
            iovec parts[2];
            int count = 0;
            if (firstSize > 0) parts[count++] = {const_cast<char*>(first), Bytes(firstSize)};
            // The second part may only follow a first part sent whole.
            if (secondSize > 0 && firstSize <= kMaxWrite) {
                parts[count++] = {const_cast<char*>(second), Bytes(secondSize)};
            }
            const ssize_t put = ::writev(fd_, parts, count);
            if (put < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN) {
                    if (IoStatus room = WaitForRoom(); !room.ok()) return room;
                    continue;
                }
                return {errno};
            }
            const std::int64_t fromFirst = std::min<std::int64_t>(put, firstSize);
            first += fromFirst;
            firstSize -= fromFirst;
            second += put - fromFirst;
            secondSize -= put - fromFirst;
        }
        return {};
    }

    // Until a non-blocking descriptor takes bytes again (or reports why it
    // cannot, which the next write then says); ECANCELED once `stop_` is set.
    IoStatus WaitForRoom() {
        for (;;) {
            if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) return {ECANCELED};
            pollfd ready{fd_, POLLOUT, 0};
            const int polled = ::poll(&ready, 1, kStopCheckMs);
            if (polled > 0) return {};
            if (polled < 0 && errno != EINTR) return {errno};
        }
    }

    // One writev takes at most SSIZE_MAX bytes in all; the loop sends the
    // rest of a larger request.
    static std::size_t Bytes(std::int64_t size) {
        return static_cast<std::size_t>(std::min<std::int64_t>(size, kMaxWrite));
    }
    static constexpr std::int64_t kMaxWrite = std::int64_t{1} << 30;

    int fd_;
    std::int64_t bufferSize_;
    const std::atomic<bool>* stop_;  // may be null: a wait for room then lasts
    std::unique_ptr<char[]> buffer_;
    std::int64_t used_ = 0;
};

}  // namespace

std::unique_ptr<ReadableFile> AdoptReadableDescriptor(int fd, std::int64_t bufferSize) {
    return std::make_unique<PosixReadableFile>(fd, std::max<std::int64_t>(bufferSize, 1));
}

std::unique_ptr<WritableFile> AdoptWritableDescriptor(int fd, std::int64_t bufferSize,
                                                      const std::atomic<bool>* stop) {
    return std::make_unique<PosixWritableFile>(fd, std::max<std::int64_t>(bufferSize, 1), stop);
}

}  // namespace cleavix
