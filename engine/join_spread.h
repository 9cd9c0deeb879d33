#pragma once
// The route into a file of its own whose every piece is there with its
// size known, from the checksum file or as found for a set without one:
// each piece read, hashed (with the checksum file), deciphered at its
// offset and written at its place by one thread of a crew (JoinedPieces).
// A piece that fails stops the pieces after it, and the first failure in
// piece order is told.

#include <optional>
#include <vector>

#include "join_route.h"

namespace cleavix {

class JoinSpread final : public JoinRoute {
  public:
    explicit JoinSpread(EngineContext& ctx) : ctx_(ctx) {}

    // Whether a set without a checksum file goes this way: every piece's
    // size found (not on media), and the system unable to share the
    // pieces' blocks with the joined file, which would cost no copy.
    static bool TakesPlainSet(EngineContext& ctx, const JoinPlan& plan);

    [[nodiscard]] Status Move(const JoinRouteInput& input) override;
    std::vector<Sha256Digest> PieceDigests() override { return digests_; }
    std::optional<std::size_t> FirstMismatch(const ChecksumRecord& sums) override;

  private:
    // An age set's: each piece hashed, and the chunks that start in it
    // opened, by one thread (AgePieces).
    Status MoveAge(const JoinRouteInput& input);

    EngineContext& ctx_;
    std::vector<Sha256Digest> digests_;  // after a Move without failure
};

}  // namespace cleavix
