#pragma once
// The split's copy in file order, for a source that cannot be read at
// offsets or a key too long to precompute: a reading thread fills the
// blocks of a pool, this thread enciphers each block in place and writes
// it into pieces it creates new one after another, and the digest threads
// hash the bytes as stored, each piece on one thread, while the next
// blocks are read and written. A block may end one piece and begin the
// next. Plain pieces without digests are moved by the system itself where
// the file system shares the source's blocks with them. The removable
// medium and the pipe go the same way, with steps of their own at each
// piece (split_to_media.*, split_from_pipe.*).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "block_pool.h"
#include "piece_digester.h"
#include "split_job.h"
#include "split_route.h"

namespace cleavix {

// Blocks in flight between the reading thread, the job thread that
// enciphers and writes them, and the digest threads: enough that each side
// finds work waiting, few enough that a job's memory stays small.
inline constexpr std::size_t kSplitPoolBlocks = 4;

class SplitInOrder : public SplitRoute {
  public:
    explicit SplitInOrder(SplitJob& job) : job_(job), room_(job.request.pieceSize) {}

    // Creates the current piece; `afterFull`: the medium in the drive ran
    // out of room for it. A failure, or Status::Cancelled().
    Status CreatePiece(bool afterFull = false);

    // Plain pieces without digests: the system moves the bytes from the
    // source to the pieces itself and the last piece is ended. A failure,
    // or a fall back where it cannot, the copy to go on from that byte.
    SplitStep TransferPieces();

    // The piece being written, for a route that takes the copy over.
    std::unique_ptr<WritableFile> TakePiece() { return std::move(piece_); }

    Status CopyPieces() override;
    Status FinishDigests() override;
    std::vector<Sha256Digest> Digests() override;
    void DropPiece() override;

  protected:
    // Sets up the pieces' digests, when the checksum file is written.
    virtual void HashPieces();
    // The pool's blocks, in order, into the pieces.
    virtual Status StreamPieces();
    // Creates the current piece's file into `created`; not ok when no
    // attempt is to be made (a failure, or an interruption).
    virtual Status OpenPiece(bool afterFull, OpenResult<WritableFile>* created);
    // The current piece has been created.
    virtual void PieceBegun() {}
    // Stores `n` bytes of the current piece.
    virtual IoStatus Store(char* data, std::int64_t n) { return piece_->Write(data, n); }
    // `n` bytes of the current piece have been stored.
    virtual void Stored(std::int64_t /*n*/) {}
    // A write of the current piece failed: the failure, or a turn of the
    // route's own.
    virtual SplitStep WriteFailed(int error);
    // Ends the current piece once all its bytes are written.
    virtual SplitStep FinishPiece();
    // The current piece is whole: its digest's index.
    virtual std::int64_t EndPiece();
    // Before the piece after a full one is created.
    virtual Status BeforeNextPiece() { return {}; }

    // Reads from the source's current place to its end; a turn that a step
    // of the route took ends it too.
    SplitStep StreamFromHere(BlockPool& pool);

    SplitJob& job_;
    std::unique_ptr<WritableFile> piece_;
    std::int64_t room_;  // bytes the current piece still takes
    std::optional<PieceDigester> digester_;

  private:
    SplitStep WriteBlock(const std::shared_ptr<char>& block, std::int64_t count);
    SplitStep WriteSlice(const std::shared_ptr<char>& block, char* data, std::int64_t n);
    // The piece is full: the next one is made at once, before it is known
    // whether any data remain.
    SplitStep NextPiece();
};

}  // namespace cleavix
