#pragma once
// An age set's pieces deciphered side by side on a PieceCrew, into a file
// of its own. Each piece is read and hashed whole, once, by one thread,
// which also opens the chunks that start in it: a chunk belongs to the
// piece it starts in, and the thread of that piece reads the bytes it
// lacks from the start of the pieces after. A piece boundary need not fall
// on a chunk boundary; each chunk's plaintext has its place in the joined
// file from its number alone.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "age/stream_layout.h"
#include "age_set.h"
#include "engine/sha256.h"
#include "join_plan.h"
#include "piece_crew.h"
#include "piece_failure.h"
#include "platform/file_system.h"

namespace cleavix {

// The chunks of a stream of `plainSize` plaintext bytes that start in its
// stored bytes [begin, end): chunks [first, end). 64-bit throughout.
struct ChunkSpan {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};
ChunkSpan ChunksStartingIn(const age::StreamLayout& layout, std::uint64_t plainSize,
                           std::uint64_t begin, std::uint64_t end);

struct AgePiecesSetup {
    FileSystem& files;
    std::string folder;      // where the pieces are
    WritableFile& joined;    // CanWriteAt()
    std::string joinedName;  // as the user knows it
    const AgeSet& age;
    std::atomic<std::int64_t>& bytesJoined;  // stored bytes read, for the bar
    const std::atomic<bool>& cancelled;      // the user stopped the job
    // Chunks each thread holds at once, as stored and deciphered.
    std::size_t bufferChunks = 8;
};

class AgePieces {
  public:
    AgePieces(const AgePiecesSetup& setup, const std::vector<PlannedPiece>& pieces);

    // Moves every piece; the first failure to read or write in piece order,
    // or null. A chunk that does not open stops no thread: every piece is
    // still hashed (see damage()).
    const PieceFailure* Run();
    // After Run: the first chunk, in piece order, that did not open, or
    // null. Nothing of it or after it was written.
    const PieceFailure* damage() const;
    // Whether the stored stream has a length an age file can have; when not,
    // nothing is read and damage() names the last piece.
    bool fits() const { return chunks_ > 0; }
    // After Run: the pieces before the first failure, whole, and their
    // stored bytes.
    std::int64_t joinedPieces() const { return joinedPieces_; }
    std::int64_t joinedBytes() const { return joinedBytes_; }
    // Every piece's digest as stored, in order (after a Run without failure).
    std::vector<Sha256Digest> Digests() const;

  private:
    struct Piece {
        std::string name;
        std::uint64_t begin = 0;  // where it starts in the stored stream
        std::uint64_t size = 0;
        std::unique_ptr<PieceFailure> failure;  // a read or a write
        std::unique_ptr<PieceFailure> damage;   // a chunk that did not open
        Sha256Digest digest{};
    };
    // The bytes of one thread: stored chunks, and their plaintext.
    struct Buffers {
        std::uint8_t* sealed;
        std::uint8_t* plain;
        std::uint64_t start = 0;  // the stored offset of sealed[0], a chunk's start
        std::size_t held = 0;
    };
    bool Move(std::size_t index, char* buffer);
    bool MoveInto(Piece& piece, std::size_t index, Buffers& buffers, PieceFailure& failure);
    // Opens each whole chunk held, writes their plaintext and keeps what
    // is left of the next; false on a failed write, with a chunk that does
    // not open recorded on `piece` and no further chunk opened.
    bool OpenHeld(Piece& piece, Buffers& buffers, std::uint64_t& next, PieceFailure& failure);
    // The rest of the chunk that starts last in piece `index`, from the
    // pieces after it.
    bool ReadLacking(std::size_t index, Buffers& buffers, std::uint64_t upTo,
                     PieceFailure& failure);

    AgePiecesSetup setup_;
    age::StreamLayout layout_;
    std::uint64_t plainSize_ = 0;
    std::uint64_t chunks_ = 0;
    std::vector<Piece> pieces_;
    std::int64_t joinedPieces_ = 0;
    std::int64_t joinedBytes_ = 0;
    std::mutex writing_;  // one long write into the joined file at a time
};

}  // namespace cleavix
