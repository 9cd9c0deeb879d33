#pragma once
// Standard input as the data of a split: read as it comes, its size known
// only at its end, and given up as soon as the job is to stop, however
// long the program at the other end of the pipe keeps still.

#include <atomic>

#include "platform/file_system.h"
#include "platform/terminal_io.h"

namespace cleavix::cli {

class StandardInputSource : public ReadableFile {
  public:
    explicit StandardInputSource(const std::atomic<bool>& stop, int fd = kStandardInput);

    // Up to `size` bytes: as many as the pipe holds, waiting only while it
    // holds none; 0 at its end; ECANCELED once `stop` is set.
    ReadResult Read(char* data, std::int64_t size) override;
    // Standard input stays open: it is the program's, not the job's.
    IoStatus Close() override { return {}; }

  private:
    const std::atomic<bool>& stop_;
    int fd_;
    int pendingError_ = 0;
    bool atEnd_ = false;
};

}  // namespace cleavix::cli
