#pragma once
// What the routes that move the pieces one after another share: each piece
// read once into pool blocks; the bytes as stored go to the digest threads,
// and (deciphered into another block, since those threads may still be
// reading them) to the output. What goes out is what was hashed. A plain
// set with nothing to hash is moved by the system itself where it can: into
// a stream, or into a file whose file system shares the pieces' blocks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "age_stream_opener.h"
#include "block_pool.h"
#include "join_route.h"
#include "piece_digester.h"
#include "platform/file_system.h"

namespace cleavix {

class JoinInOrderRoute : public JoinRoute {
  public:
    explicit JoinInOrderRoute(EngineContext& ctx) : ctx_(ctx) {}

    std::vector<Sha256Digest> PieceDigests() override;
    std::optional<std::size_t> FirstMismatch(const ChecksumRecord& sums) override;
    std::optional<Sha256Digest> WholeDigest() override;

  protected:
    // Before the first piece: the blocks, and the digest threads when there
    // is something to check the pieces against.
    void Begin(const JoinRouteInput& input);
    // Piece `i` of the plan, opened, moved whole and closed.
    [[nodiscard]] Status CopyPieceFile(const JoinRouteInput& input, std::size_t i);
    // The pieces before `end`, all moved, against the checksum file: each
    // digest waited for.
    [[nodiscard]] Status CheckStreamedPieces(const JoinRouteInput& input, std::size_t end);
    bool Cancelled() const { return ctx_.progress.cancelled.load(std::memory_order_relaxed); }
    // After the last piece: an age stream's last chunk opened, or the
    // chunk that did not open told (see Feed).
    [[nodiscard]] Status EndStream(const JoinRouteInput& input);

    EngineContext& ctx_;

  private:
    enum class Transfer { kDone, kFailed, kFallBack };

    Status CopyPiece(const JoinRouteInput& input, ReadableFile& file, const PlannedPiece& piece);
    // kFailed with the failure in `failed`.
    Transfer TransferPiece(const JoinRouteInput& input, ReadableFile& file, Status& failed);
    Status WriteBlock(const JoinRouteInput& input, std::shared_ptr<char> stored,
                      std::int64_t count);
    Status CheckHashedPieces(const JoinRouteInput& input);
    Status WriteFailed(const JoinRouteInput& input, int error);
    void Joined(const JoinRouteInput& input, std::int64_t bytes);
    // The stored bytes of an age stream to its opener. A chunk that does not
    // open stops the output; with digests to compare, the pieces are still
    // read and hashed to the end, so that a piece damaged since the split is
    // found by its digest (and rebuilt, or named) rather than by the chunk
    // that happens to start before it.
    Status Feed(const JoinRouteInput& input, const char* data, std::int64_t count);

    std::optional<BlockPool> pool_;
    std::optional<PieceDigester> digester_;
    std::vector<std::int64_t> digests_;      // the digester's index of each piece
    std::size_t checked_ = 0;                // pieces whose digests have matched
    bool transfers_ = true;                  // the system may still move plain bytes itself
    std::optional<AgeStreamOpener> opener_;  // an age set's
    Status ageDamage_;                       // the chunk that did not open
    const std::string* piece_ = nullptr;     // the piece being moved
};

}  // namespace cleavix
