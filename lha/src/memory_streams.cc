#include <algorithm>
#include <cstring>

#include "lha/streams.h"

namespace cleavix::lha {

int64_t MemoryInput::Read(void* buffer, size_t size) {
    size_t n = std::min(size, size_ - pos_);
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
}

int MemoryInput::Skip(uint64_t count) {
    if (count > size_ - pos_) {
        pos_ = size_;
        return 1;
    }
    pos_ += static_cast<size_t>(count);
    return 0;
}

int MemoryOutput::Write(const void* data, size_t size) {
    if (WriteAt(pos_, data, size) != 0) return 1;
    pos_ += size;
    return 0;
}

int MemoryOutput::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (offset > bytes_.size()) return 1;
    if (offset + size > bytes_.size()) bytes_.resize(static_cast<size_t>(offset + size));
    if (size) std::memcpy(bytes_.data() + offset, data, size);
    return 0;
}

int MemoryOutput::Truncate(uint64_t size) {
    if (size > bytes_.size()) return 1;
    bytes_.resize(static_cast<size_t>(size));
    pos_ = size;
    return 0;
}

}  // namespace cleavix::lha
