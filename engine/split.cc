#include "engine/split.h"

#include <memory>
#include <utility>

#include "age_split.h"
#include "common/status.h"
#include "engine/messages.h"
#include "engine/set_file.h"
#include "engine/shell_script.h"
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
    // `age`: the split writes this age stream, whose context `ctx` is.
    explicit Splitter(EngineContext& ctx, const AgeSplit* age = nullptr)
        : age_(age), job_(ctx), checksum_(job_) {}

    // The job's one account of how it ended: every step hands its failure
    // up rather than telling the user itself, and the worker tells it.
    JobOutcome Run() {
        job_.outcome.status = Split();
        return job_.outcome;
    }

  private:
    Status Split() {
        const bool encrypted = !job_.request.noPassword;
        if (encrypted) {
            if (Status key = SettleKey(job_.ctx, job_.key); !key.ok()) return key;
        }
        if (Status opened = OpenSplitSource(job_.ctx, &job_.source); !opened.ok()) return opened;
        if (age_ != nullptr) {
            if (Status sealed = age_->SealSource(job_); !sealed.ok()) return sealed;
        }
        job_.ctx.progress.bytesDone.store(0, std::memory_order_relaxed);
        if (Status planned = Plan(); !planned.ok()) return planned;
        ordered_ = MakeOrderedRoute();
        route_ = ordered_.get();
        if (Status created = ordered_->CreatePiece(); !created.ok()) return Stopped(created);
        ShowNotice(job_.ctx.notices, job_.ctx.settings, kMsgSplitStart);
        if (encrypted) job_.cipher.emplace(job_.key);
        if (encrypted && job_.request.writeChecksum) checksum_.BeginPasswordCheck();
        if (Status copied = CopyPieces(); !copied.ok()) return Stopped(copied);
        if (!job_.source.streaming) {
            const IoStatus closed = job_.source.file->Close();
            if (!closed.ok()) return job_.Fail(kMsgCannotClose, job_.source.name, closed.error);
        }
        // Pieces of a file that changed meanwhile hold parts of neither
        // version; a set of them must not look whole.
        if (SplitSourceChanged(job_.ctx, job_.source, job_.outcome.bytes))
            return job_.Fail(kMsgReadError);
        if (Status ended = FinishFiles(); !ended.ok()) return Stopped(ended);
        if (job_.Cancelled()) return Stopped(Status::Cancelled());
        return WriteSetFiles();
    }

    // The names and the recovery volumes, fixed before the first piece.
    Status Plan() {
        if (Status names = PlanPieceNames(job_); !names.ok()) return names;
        if (Status recovery = PlanRecovery(job_); !recovery.ok()) return recovery;
        return CheckNamesFree(job_);
    }

    // After the copy: the digests, the recovery volumes and the checksum
    // file, with room for the set files on the removable destination.
    Status FinishFiles() {
        if (Status digests = route_->FinishDigests(); !digests.ok()) return digests;
        if (job_.recovery.volumes > 0) {
            if (Status volumes = WriteRecovery(job_); !volumes.ok()) return volumes;
        }
        if (job_.floppy) {
            Status room = MakeRoomForSetFiles(job_, ChecksumBytes(), false);
            if (!room.ok()) return room;
        }
        if (job_.request.writeChecksum) return WriteChecksum();
        return {};
    }

    // The route that creates the pieces one after another; a file read at
    // offsets may still hand them to the side by side route.
    std::unique_ptr<SplitInOrder> MakeOrderedRoute() {
        if (job_.floppy) return std::make_unique<SplitToMedia>(job_);
        if (job_.source.streaming) return std::make_unique<SplitFromPipe>(job_);
        return std::make_unique<SplitInOrder>(job_);
    }

    // Plain pieces without digests are moved by the system itself only
    // where it shares the source's blocks with them (a reflink), every
    // piece starting on a block: the copy then moves no data. Elsewhere the
    // system copies on one thread, slower than the pieces side by side. A
    // piece that may have to be written again from its start on a
    // removable medium needs the streamed copy.
    bool MayTransfer() const {
        if (job_.request.pieceSize <= 0 || job_.cipher || job_.source.sealed ||
            job_.request.writeChecksum || job_.floppy)
            return false;
        const std::int64_t block = job_.ctx.files.SharedBlockSize(job_.source.path, job_.folder);
        return block > 0 && job_.request.pieceSize % block == 0;
    }

    // From the start of a file that can be read anywhere, the pieces are
    // made side by side; a medium at a time for the floppy root.
    bool SpreadFits() const {
        return job_.request.pieceSize > 0 && !job_.floppy && !job_.source.streaming &&
               (!job_.cipher || job_.cipher->precomputed()) && job_.outcome.bytes == 0 &&
               job_.source.file->CanReadAt();
    }

    Status CopyPieces() {
        if (MayTransfer()) {
            SplitStep moved = ordered_->TransferPieces();
            if (moved.turn != SplitStep::Turn::kFallBack) return std::move(moved.status);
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
    Status WriteChecksum() {
        return checksum_.Write(*route_,
                               [this] { return MakeRoomForSetFiles(job_, ChecksumBytes(), true); });
    }

    Status WriteSetFiles() {
        SetFileNoRoom setFileNoRoom;
        if (job_.floppy) setFileNoRoom = [this] { return MoveSetFilesOn(); };
        Status written =
            WriteSetFile(job_.ctx, job_.outcome.pieces, job_.source.pieceMode, setFileNoRoom);
        if (!written.ok()) {
            // Once the set file step has begun, an interruption changes
            // nothing; a failure of a pipe's set file still leaves nothing.
            if (job_.source.streaming) SplitJob::Append(written, RemoveMade());
            return written;
        }
        if (Status script =
                WriteShellScriptIfAsked(job_.ctx, job_.outcome.pieces, job_.source.pieceMode);
            !script.ok())
            return script;
        ShowNotice(job_.ctx.notices, job_.ctx.settings, kMsgSplitDone);
        return {};
    }

    // The set file found the medium full: it goes onto the next one with
    // the checksum file, which the join reads beside it.
    Status MoveSetFilesOn() {
        if (Status off = TakeChecksumFileOff(job_); !off.ok()) return off;
        if (Status room = MakeRoomForSetFiles(job_, ChecksumBytes(), true); !room.ok()) return room;
        if (job_.request.writeChecksum) return WriteChecksum();
        return {};
    }

    // After a step that did not go through: an interrupted split takes away
    // everything it made on the medium in the drive, so that the same
    // command can run again. Any other failure of a file's split leaves the
    // pieces, as they were reported. A pipe's pieces are of no use: the
    // pipe cannot be read again to complete them, and the first of them,
    // empty or not, would stop the same command from running again.
    // `step` is how the step ended: its failure, told first, or the
    // interruption, which says nothing of itself.
    Status Stopped(Status step) {
        const bool interrupted = job_.Cancelled();
        if (!interrupted && !job_.source.streaming) return step;
        Status removal = RemoveMade();
        const bool allGone = removal.ok();
        SplitJob::Append(step, std::move(removal));
        if (allGone && interrupted) SplitJob::Append(step, Status::Cancelled(kMsgSplitInterrupted));
        return step;
    }

    Status RemoveMade() {
        if (route_ != nullptr) route_->DropPiece();
        return job_.RemoveMade();
    }

    const AgeSplit* age_;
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
    if (!SplitsIntoAgeStream(ctx)) return Splitter(ctx).Run();
    AgeSplit age(ctx);
    return Splitter(age.context(), &age).Run();
}

}  // namespace cleavix
