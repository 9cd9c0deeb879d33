// The archive read from a given offset up to a given end (an entry's data),
// through a descriptor that other threads read too: each read says where,
// so no shared file offset moves, and none reaches past the end, where the
// next entry's bytes are another reader's.
#pragma once

#include <cstdint>

#include "lha/lha.h"

namespace cleavix::lha {

class ArchiveAt : public InputStream {
  public:
    ArchiveAt(int fd, uint64_t offset, uint64_t end) : fd_(fd), offset_(offset), end_(end) {}
    int64_t Read(void* buffer, size_t size) override;

  private:
    int fd_;  // not owned
    uint64_t offset_;
    uint64_t end_;
};

}  // namespace cleavix::lha
