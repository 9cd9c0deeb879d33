#pragma once
// The split of a file that can be read at any offset, its pieces made side
// by side: each piece on a thread of a crew, from its part of the source,
// enciphered at its offset of the precomputed keystream, hashed and
// written (SourcePieces). A piece that fails stops the pieces after it, and
// the first failure in piece order is told.

#include <memory>
#include <optional>
#include <vector>

#include "split_job.h"
#include "split_route.h"

namespace cleavix {

class SplitSpread : public SplitRoute {
  public:
    // `first` is the first piece, created already.
    SplitSpread(SplitJob& job, std::unique_ptr<WritableFile> first)
        : job_(job), first_(std::move(first)) {}

    Status CopyPieces() override;
    std::vector<Sha256Digest> Digests() override { return digests_; }
    void DropPiece() override;

  private:
    SplitJob& job_;
    std::unique_ptr<WritableFile> first_;
    std::vector<Sha256Digest> digests_;
};

}  // namespace cleavix
