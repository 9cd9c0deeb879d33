#pragma once
// The split onto removable media (the floppy root), in file order: the
// medium is measured before each piece and another asked for while it has
// too little room; each piece is synced, folder entry and all, before the
// prompt for the next medium; a medium that fills up under a piece has the
// part written removed and the piece written again from its first byte on
// the next. The pieces leave with each medium, so the recovery volumes
// take every block as it goes by.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "slice_hasher.h"
#include "split_in_order.h"

namespace cleavix {

class SplitToMedia : public SplitInOrder {
  public:
    explicit SplitToMedia(SplitJob& job) : SplitInOrder(job) {}

    std::vector<Sha256Digest> Digests() override;

  protected:
    Status StreamPieces() override;
    Status OpenPiece(bool afterFull, OpenResult<WritableFile>* created) override;
    IoStatus Store(char* data, std::int64_t n) override;
    SplitStep WriteFailed(int error) override;
    SplitStep FinishPiece() override;
    Status BeforeNextPiece() override;

  private:
    // The source's bytes that the current piece takes, and where it starts.
    std::int64_t PieceBytes() const;
    std::int64_t PieceStart() const;
    // The part written goes, and once another medium is in, the piece
    // starts again from its first byte, enciphered and hashed afresh.
    Status RewindPiece();
    void AddToVolumes(char* data, std::int64_t n);
    void EndPieceInVolumes();

    // Pieces begun on a medium that filled up, hashed again on the next.
    std::set<std::int64_t> abandonedDigests_;
    // The current piece's checksums for the volumes, and how many of its
    // bytes went into them.
    std::optional<SliceChecksum> pieceChecksum_;
    std::int64_t volumeBytes_ = 0;
};

}  // namespace cleavix
