#include "engine/split.h"

#include <memory>

#include "engine/messages.h"
#include "engine/set_file.h"
#include "split_checksum.h"
#include "split_from_pipe.h"
#include "split_in_order.h"
#include "split_job.h"
#include "split_media_files.h"
#include "split_names.h"
#include "split_recovery.h"
#include "split_spread.h"
#include "split_to_media.h"

namespace cleavix {
namespace {

// The steps of one split, in their order, around the route that moves the
// data.
class Splitter {
  public:
    explicit Splitter(EngineContext& ctx) : job_(ctx), checksum_(job_) {}

    JobOutcome Run() {
        job_.outcome.result = Split();
        return job_.outcome;
    }

  private:
    int Split() {
        const bool encrypted = !job_.request.noPassword;
        if (encrypted && SettleJobKey(job_.ctx, job_.key) != 0) return 1;
        if (OpenSplitSource(job_.ctx, &job_.source) != 0) return 1;
        job_.ctx.progress.bytesDone.store(0, std::memory_order_relaxed);
        if (PlanPieceNames(job_) != 0 || PlanRecovery(job_) != 0 || CheckNamesFree(job_) != 0)
            return 1;
        ordered_ = MakeOrderedRoute();
        route_ = ordered_.get();
        if (ordered_->CreatePiece() != 0) return Stopped();
        ShowNotice(job_.ctx.notices, job_.ctx.settings, kMsgSplitStart);
        if (encrypted) job_.cipher.emplace(job_.key);
        if (encrypted && job_.request.writeChecksum) checksum_.BeginPasswordCheck();
        if (CopyPieces() != 0) return Stopped();
        if (!job_.source.streaming) {
            const IoStatus closed = job_.source.file->Close();
            if (!closed.ok()) return job_.Fail(kMsgCannotClose, job_.source.name, closed.error);
        }
        // Pieces of a file that changed meanwhile hold parts of neither
        // version; a set of them must not look whole.
        if (SplitSourceChanged(job_.ctx, job_.source, job_.outcome.bytes))
            return job_.Fail(kMsgReadError);
        if (route_->FinishDigests() != 0) return Stopped();
        if (job_.recovery.volumes > 0 && WriteRecovery(job_) != 0) return Stopped();
        if (job_.floppy && MakeRoomForSetFiles(job_, ChecksumBytes(), false) != 0) return Stopped();
        if (job_.request.writeChecksum && WriteChecksum() != 0) return Stopped();
        if (job_.Cancelled()) return Stopped();
        return WriteSetFiles();
    }

    // The route that creates the pieces one after another; a file read at
    // offsets may still hand them to the side by side route.
    std::unique_ptr<SplitInOrder> MakeOrderedRoute() {
        if (job_.floppy) return std::make_unique<SplitToMedia>(job_);
        if (job_.source.streaming) return std::make_unique<SplitFromPipe>(job_);
        return std::make_unique<SplitInOrder>(job_);
    }

    // Plain pieces without digests may be moved by the system itself,
    // except where a piece may have to be written again from its start on
    // a removable medium, which only the streamed copy can.
    bool MayTransfer() const {
        return job_.request.pieceSize > 0 && !job_.cipher && !job_.request.writeChecksum &&
               !job_.floppy;
    }

    // From the start of a file that can be read anywhere, the pieces are
    // made side by side; a medium at a time for the floppy root.
    bool SpreadFits() const {
        return job_.request.pieceSize > 0 && !job_.floppy && !job_.source.streaming &&
               (!job_.cipher || job_.cipher->precomputed()) && job_.outcome.bytes == 0 &&
               job_.source.file->CanReadAt();
    }

    int CopyPieces() {
        if (MayTransfer()) {
            const int moved = ordered_->TransferPieces();
            if (moved != kSplitFallBack) return moved;
        }
        if (SpreadFits()) {
            spread_ = std::make_unique<SplitSpread>(job_, ordered_->TakePiece());
            route_ = spread_.get();
        }
        return route_->CopyPieces();
    }

    std::int64_t ChecksumBytes() {
        return job_.request.writeChecksum ? checksum_.Bytes(*route_) : 0;
    }

    // After the last piece, beside where the set file goes (on the last
    // medium, for the floppy root). On the removable destination a medium
    // that turns out full (even one out of inodes) is changed for the
    // next, and the file written there.
    int WriteChecksum() {
        return checksum_.Write(*route_,
                               [this] { return MakeRoomForSetFiles(job_, ChecksumBytes(), true); });
    }

    int WriteSetFiles() {
        SetFileNoRoom setFileNoRoom;
        if (job_.floppy) setFileNoRoom = [this] { return MoveSetFilesOn(); };
        if (WriteSetFile(job_.ctx, job_.outcome.pieces, job_.source.pieceMode, setFileNoRoom) !=
            0) {
            // Once the set file step has begun, an interruption changes
            // nothing; a failure of a pipe's set file still leaves nothing.
            if (job_.source.streaming) (void)RemoveMade();
            return 1;
        }
        ShowNotice(job_.ctx.notices, job_.ctx.settings, kMsgSplitDone);
        return 0;
    }

    // The set file found the medium full: it goes onto the next one with
    // the checksum file, which the join reads beside it.
    int MoveSetFilesOn() {
        if (TakeChecksumFileOff(job_) != 0) return 1;
        if (MakeRoomForSetFiles(job_, ChecksumBytes(), true) != 0) return 1;
        return job_.request.writeChecksum ? WriteChecksum() : 0;
    }

    // After a step that did not go through: an interrupted split takes away
    // everything it made on the medium in the drive, so that the same
    // command can run again. Any other failure of a file's split leaves the
    // pieces, as they were reported. A pipe's pieces are of no use: the
    // pipe cannot be read again to complete them, and the first of them,
    // empty or not, would stop the same command from running again.
    int Stopped() {
        const bool interrupted = job_.Cancelled();
        if (!interrupted && !job_.source.streaming) return 1;
        if (RemoveMade() && interrupted) ShowAlways(job_.ctx.notices, kMsgSplitInterrupted);
        return 1;
    }

    bool RemoveMade() {
        if (route_ != nullptr) route_->DropPiece();
        return job_.RemoveMade();
    }

    // The job outlives what is declared after it: the routes, which work
    // on it, and the checksum file, whose password check reads its key.
    SplitJob job_;
    std::unique_ptr<SplitInOrder> ordered_;
    std::unique_ptr<SplitSpread> spread_;
    SplitRoute* route_ = nullptr;  // the route that moves the data
    SplitChecksumFile checksum_;
};

}  // namespace

JobOutcome RunSplit(EngineContext& ctx) {
    return Splitter(ctx).Run();
}

}  // namespace cleavix
