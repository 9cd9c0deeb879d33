// The archive read from a given offset on, through a descriptor that other
// threads read too: each read says where, so no shared file offset moves.
#pragma once

#include <cstdint>

#include "lha/lha.h"

namespace cleavix::lha {

class ArchiveAt : public InputStream {
  public:
    ArchiveAt(int fd, uint64_t offset) : fd_(fd), offset_(offset) {}
    int64_t Read(void* buffer, size_t size) override;

  private:
    int fd_;  // not owned
    uint64_t offset_;
};

}  // namespace cleavix::lha
