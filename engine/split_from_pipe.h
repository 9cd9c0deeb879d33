#pragma once
// The split of a pipe (standard input), in file order: its size is known
// only at its end, so each piece is created as its first byte comes. A
// pipe's pieces longer than the pool are hashed from their files as they
// are written, several side by side (PieceHashBehind): one piece is one
// SHA-256 stream, which one thread computes more slowly than a pipe fills
// it, and the pool would hold the copy to that pace.

#include <optional>
#include <vector>

#include "piece_hash_behind.h"
#include "split_in_order.h"

namespace cleavix {

class SplitFromPipe : public SplitInOrder {
  public:
    explicit SplitFromPipe(SplitJob& job) : SplitInOrder(job) {}

    Status FinishDigests() override;
    std::vector<Sha256Digest> Digests() override;

  protected:
    void HashPieces() override;
    void PieceBegun() override;
    IoStatus Store(char* data, std::int64_t n) override;
    void Stored(std::int64_t n) override;
    std::int64_t EndPiece() override;

  private:
    std::optional<PieceHashBehind> behind_;
    std::vector<Sha256Digest> hashedBehind_;
};

}  // namespace cleavix
