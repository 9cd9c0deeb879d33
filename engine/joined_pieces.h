#pragma once
// The join's pieces appended on a PieceCrew: each piece is read, hashed and
// written at its own place in the joined file by one thread, while other
// threads do the same with the next pieces. The sizes are known before
// (the checksum file's, or the pieces' as found), so every piece's place
// is too.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sha256.h"
#include "keystream_cipher.h"
#include "piece_crew.h"
#include "piece_failure.h"
#include "platform/file_system.h"

namespace cleavix {

struct JoinedPiecesSetup {
    FileSystem& files;
    std::string folder;      // where the pieces are
    WritableFile& joined;    // CanWriteAt()
    std::string joinedName;  // as the user knows it
    // Deciphers each piece at its place in the stream; precomputed.
    const KeystreamCipher* cipher;
    std::atomic<std::int64_t>& bytesJoined;    // counted as they reach the joined file
    const std::atomic<bool>& cancelled;        // the user stopped the job
    std::size_t bufferSize = kCrewBufferSize;  // each thread's
    // Each piece hashed as stored, for a set with a checksum file; a plain
    // set has nothing to compare them with.
    bool digests = true;
};

class JoinedPieces {
  public:
    explicit JoinedPieces(const JoinedPiecesSetup& setup);

    // Queues the piece `name`, `size` bytes, that goes at `offset` of the
    // joined file. false once a piece has failed.
    bool Add(std::string name, std::int64_t offset, std::int64_t size);
    // Waits for every piece; the first failure in piece order, or null.
    const PieceFailure* Finish();
    // After Finish: the pieces before the failed one, whole (or all).
    std::int64_t joinedPieces() const { return joinedPieces_; }
    // After Finish: how far the joined file holds its bytes in order from
    // the start without a gap: to where the failed piece stopped (or all).
    std::int64_t joinedBytes() const { return joinedBytes_; }
    // Every piece's digest, in order (after a Finish without failure, with
    // `digests`).
    std::vector<Sha256Digest> Digests() const;

  private:
    struct Piece {
        std::string name;
        std::int64_t offset = 0;
        std::int64_t size = 0;
        std::int64_t written = 0;
        std::unique_ptr<PieceFailure> failure;  // only where one failed: sets are long
        Sha256Digest digest{};
    };
    // A piece at least a buffer long, read and written a buffer at a time.
    bool Append(Piece& piece, char* buffer, std::size_t bufferSize);
    bool AppendInto(Piece& piece, char* buffer, std::size_t bufferSize, PieceFailure& failure);
    // Pieces shorter than a buffer, one after another in the joined file:
    // gathered in the buffer and written with one call, so that thousands
    // of small pieces do not cost a write, and a turn at the joined file's
    // lock, each.
    bool AppendRun(const std::vector<Piece*>& run, char* buffer);
    // Queues the run being gathered; false once a piece has failed.
    bool HandRun();

    JoinedPiecesSetup setup_;
    // Elements stay where they are while more are added.
    std::deque<Piece> pieces_;
    std::vector<Piece*> run_;  // small pieces gathered for one write
    std::int64_t runBytes_ = 0;
    std::int64_t joinedPieces_ = 0;
    std::int64_t joinedBytes_ = 0;
    // One thread writes a long run into the joined file at a time: the
    // system lets only one in anyway, and the others would spin on its
    // lock, taking processor time from the threads that read and hash.
    std::mutex writing_;
    PieceCrew crew_;
};

}  // namespace cleavix
