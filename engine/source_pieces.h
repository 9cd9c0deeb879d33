#pragma once
// The split's pieces of a source that can be read at any offset, made on a
// PieceCrew: each piece is created, filled from its part of the source,
// hashed and closed by one thread while other threads make the next ones.
// A byte of the source is read once, into a thread's buffer, and written
// from there. With recovery volumes a thread takes a few pieces side by
// side, a block of each at the same offset, so that each part of the
// volumes' slices takes all those blocks while it is in the processor's
// cache, and their MD5s go through the lanes of one vector together.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/sha256.h"
#include "keystream_cipher.h"
#include "piece_crew.h"
#include "piece_failure.h"
#include "platform/file_system.h"
#include "recovery_sums.h"
#include "slice_hasher.h"

namespace cleavix {

// The most threads that make pieces without recovery volumes: each piece is
// a file of its own, so the threads hardly meet in the system; beyond eight
// they only add memory.
inline constexpr int kMostSourcePieceThreads = 8;

struct SourcePiecesSetup {
    FileSystem& files;
    ReadableFile& source;    // CanReadAt()
    std::string sourceName;  // the source as the user knows it
    std::string folder;      // where the pieces go
    unsigned mode = kDefaultFileMode;
    bool digests = false;
    // Enciphers each piece at its place in the stream; precomputed.
    const KeystreamCipher* cipher = nullptr;
    std::atomic<std::int64_t>& bytesWritten;   // counted as they reach the pieces
    const std::atomic<bool>& cancelled;        // the user stopped the job
    std::size_t bufferSize = kCrewBufferSize;  // each thread's
    // The recovery volumes' slices, into which each piece as stored goes
    // as file number - 1 while its bytes are in hand, and the size the
    // pieces' slice checksums are padded to; null for no recovery.
    RecoverySums* recovery = nullptr;
    std::uint64_t sliceSize = 0;
    std::int64_t pieceCount = 0;  // the pieces that will be added, for sharing them out
};

class SourcePieces {
  public:
    explicit SourcePieces(const SourcePiecesSetup& setup);

    // Queues piece `number` (1 for the first) under `name`, holding the
    // source's `size` bytes from `offset`. `file` is the piece when it was
    // created already, else null. false once a piece has failed.
    bool Add(std::int64_t number, std::string name, std::int64_t offset, std::int64_t size,
             std::unique_ptr<WritableFile> file);
    // Waits for every piece. The first failure in piece order, or null; the
    // pieces begun after it were this job's own and are removed, so the
    // folder holds what a copy that stopped there would have left.
    const PieceFailure* Finish();
    // After a Finish with a failure: the failed piece's number, and the
    // bytes that the pieces up to it hold.
    std::int64_t failedNumber() const { return failedNumber_; }
    std::int64_t keptBytes() const { return keptBytes_; }
    // Every piece's digest, in order (after a Finish without failure).
    std::vector<Sha256Digest> Digests() const;
    // Every piece's checksums of the recovery volumes' format, in order
    // (after a Finish without failure, with `recovery` set).
    std::vector<SliceDigests> SliceChecksums() const;
    // The pieces this job made that are there, in order (after Finish).
    std::vector<std::string> MadeNames() const;

  private:
    struct Piece {
        std::int64_t number = 0;
        std::string name;
        std::int64_t offset = 0;
        std::int64_t size = 0;
        std::unique_ptr<WritableFile> file;
        bool created = false;
        std::int64_t written = 0;
        std::unique_ptr<PieceFailure> failure;  // only where one failed: sets are long
        Sha256Digest digest{};
        SliceDigests slice{};
    };
    // One piece in the hands of a thread.
    struct Slot;
    bool Copy(const std::vector<Piece*>& group, char* buffer, std::size_t bufferSize);
    // A piece alone, its blocks relayed to a second thread.
    bool CopyAlone(Piece& piece, char* buffer, std::size_t bufferSize);
    // Creates the slot's piece unless it was. false after a failure.
    bool Open(Slot& slot);
    // Copies the slot's next `want` bytes from the buffer's `chunk`.
    bool Move(Slot& slot, char* chunk, std::int64_t want);
    bool Close(Slot& slot);
    // Hands the pieces gathered for one thread to the crew.
    bool HandGroup();

    SourcePiecesSetup setup_;
    // Elements stay where they are while more are added.
    std::deque<Piece> pieces_;
    std::size_t groupSize_ = 1;  // pieces side by side on one thread
    // Each piece's checksums and volumes' sums on a thread beside its own.
    bool relayAlone_ = false;
    std::vector<Piece*> gathering_;
    std::int64_t gatheredBytes_ = 0;
    std::int64_t failedNumber_ = 0;
    std::int64_t keptBytes_ = 0;
    PieceCrew crew_;
};

}  // namespace cleavix
