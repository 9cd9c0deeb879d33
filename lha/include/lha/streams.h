// Ready-made streams: memory for tests and tools, POSIX file descriptors for
// files. The file streams take a descriptor the caller opened (so the caller
// decides about O_NOFOLLOW, O_EXCL and the folder it is relative to) and own
// it from then on; they remember the errno of the call that failed them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lha/lha.h"

namespace cleavix::lha {

class MemoryInput : public InputStream {
  public:
    MemoryInput(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    int64_t Read(void* buffer, size_t size) override;
    int Skip(uint64_t count) override;
    int Rewind() override {
        pos_ = 0;
        return 0;
    }
    int64_t SizeHint() const override { return static_cast<int64_t>(size_); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class MemoryOutput : public ArchiveOutput {
  public:
    int Write(const void* data, size_t size) override;
    uint64_t Position() const override { return pos_; }
    int WriteAt(uint64_t offset, const void* data, size_t size) override;
    int Truncate(uint64_t size) override;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    uint64_t pos_ = 0;
};

class FileInput : public InputStream {
  public:
    explicit FileInput(int fd) : fd_(fd) {}
    ~FileInput() override;
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;
    int64_t Read(void* buffer, size_t size) override;
    int Skip(uint64_t count) override;
    int Rewind() override;
    int64_t SizeHint() const override;
    int error() const { return error_; }  // of the last read that failed, 0 when none

  private:
    int fd_;
    int error_ = 0;
};

// Writes through a buffer, starting at `start` (the end of an archive that is
// being appended to). Close reports a failure that surfaced at the last flush.
class FileOutput : public ArchiveOutput {
  public:
    FileOutput(int fd, uint64_t start);
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;
    int Write(const void* data, size_t size) override;
    uint64_t Position() const override { return flushed_ + used_; }
    int WriteAt(uint64_t offset, const void* data, size_t size) override;
    int Truncate(uint64_t size) override;
    // Flushes; when `sync`, also waits for the disk. 0 on success.
    int Flush(bool sync);
    int Close();
    int error() const { return error_; }  // of the call that failed it, 0 when none did

  private:
    int Fail(int error);

    int fd_;
    uint64_t flushed_;
    std::unique_ptr<uint8_t[]> buf_;
    size_t used_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace cleavix::lha
