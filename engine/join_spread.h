#pragma once
// The route into a file of its own whose every piece is there with its
// size known from the checksum file: each piece read, hashed, deciphered at
// its offset and written at its place by one thread of a crew
// (JoinedPieces). A piece that fails stops the pieces after it, and the
// first failure in piece order is told.

#include <optional>
#include <vector>

#include "join_route.h"

namespace cleavix {

class JoinSpread final : public JoinRoute {
  public:
    explicit JoinSpread(EngineContext& ctx) : ctx_(ctx) {}

    [[nodiscard]] Status Move(const JoinRouteInput& input) override;
    std::vector<Sha256Digest> PieceDigests() override { return digests_; }
    std::optional<std::size_t> FirstMismatch(const ChecksumRecord& sums) override;

  private:
    EngineContext& ctx_;
    std::vector<Sha256Digest> digests_;  // after a Move without failure
};

}  // namespace cleavix
