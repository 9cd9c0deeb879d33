#include "archive_at.h"

#include <algorithm>

#include "os.h"

namespace cleavix::lha {

int64_t ArchiveAt::Read(void* buffer, size_t size) {
    if (offset_ >= end_) return 0;
    size = static_cast<size_t>(std::min<uint64_t>(size, end_ - offset_));
    size_t got = 0;
    if (CurrentOs().ReadAt(fd_, buffer, size, offset_, &got) != 0) return -1;
    offset_ += got;
    return static_cast<int64_t>(got);
}

}  // namespace cleavix::lha
