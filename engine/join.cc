#include "engine/join.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/notices.h"
#include "common/path_helpers.h"
#include "common/status.h"
#include "engine/messages.h"
#include "engine/part_set.h"
#include "join_from_media.h"
#include "join_in_order.h"
#include "join_into_stream.h"
#include "join_output.h"
#include "join_plan.h"
#include "join_spread.h"
#include "keystream_cipher.h"
#include "set_deletion.h"

namespace cleavix {
namespace {

// The order of a join's steps; what each step does lies with the plan
// (JoinPlanner), the output (JoinOutput) and the route that moves the
// pieces (JoinRoute).
class Joiner {
  public:
    explicit Joiner(EngineContext& ctx)
        : ctx_(ctx), request_(ctx.request), planner_(ctx, plan_, outcome_), output_(ctx) {}

    JobOutcome Run() {
        outcome_.status = Join();
        if (!outcome_.status.ok()) output_.Drop();
        // The work folder goes whatever happened: links, rebuilt pieces,
        // par2's leftovers and gathered copies are no part of the result.
        plan_.rebuild.reset();
        plan_.gathered.reset();
        return outcome_;
    }

  private:
    Status Join() {
        std::string key;
        const bool partSet = IsFirstPartName(BaseName(request_.targetName));
        if (Status planned = partSet ? planner_.PlanPartSet() : planner_.PlanSetFile(key);
            !planned.ok())
            return planned;
        // Interrupted during the checks (the password's hash takes a while):
        // nothing was made.
        if (ctx_.progress.cancelled.load(std::memory_order_relaxed))
            return Status::Cancelled(kMsgJoinInterrupted);
        if (Status opened = OpenOutput(); !opened.ok()) return opened;
        ShowNotice(ctx_.notices, ctx_.settings, kMsgJoinStart);
        // Asked here, acted on only once the joined file has proved whole
        // and is on stable storage. Pieces on media taken out, or joined
        // into a stream, stay whatever happens.
        if (!ctx_.joinedSink && !request_.piecesOnMedia)
            deleting_ = AskYesNo(ctx_.notices, kMsgAskDelete);
        if (Status moved = MovePieces(key); !moved.ok()) return moved;
        if (plan_.sums) {
            if (Status matched = CheckDigests(); !matched.ok()) return matched;
        }
        if (plan_.joinedDigest) {
            if (Status matched = CheckJoinedDigest(); !matched.ok()) return matched;
        }
        if (Status finished = output_.Finish(); !finished.ok()) return finished;
        if (deleting_) DeleteSet();
        ShowNotice(ctx_.notices, ctx_.settings, kMsgJoinDone);
        return {};
    }

    // The pieces moved on their route. A piece of its size whose bytes
    // changed: rebuilt, and the set joined again from the start. Damage is
    // rare; a whole set is read once.
    Status MovePieces(const std::string& key) {
        for (;;) {
            if (!plan_.record.noPassword) cipher_.emplace(key);
            route_ = ChooseRoute();
            const JoinRouteInput input{plan_, cipher_ ? &*cipher_ : nullptr, output_, outcome_};
            if (Status moved = route_->Move(input); !moved.ok()) return Abandon(std::move(moved));
            if (!CanRebuildDamaged()) return {};
            std::vector<Sha256Digest> digests = route_->PieceDigests();
            if (digests == ExpectedDigests()) return {};
            if (Status rebuilt = RebuildDamaged(digests); !rebuilt.ok()) return rebuilt;
        }
    }

    std::unique_ptr<JoinRoute> ChooseRoute() {
        // Into a file of its own, with every piece there and its size known
        // (from the checksum file, or as found where the system would not
        // share the blocks): the pieces go side by side, each at its place.
        WritableFile* file = output_.file();
        if ((plan_.sums || JoinSpread::TakesPlainSet(ctx_, plan_)) &&
            (!cipher_ || cipher_->precomputed()) && !plan_.joinedDigest && !plan_.checkEachPiece &&
            file != nullptr && file->CanWriteAt()) {
            return std::make_unique<JoinSpread>(ctx_);
        }
        if (plan_.onMedia) return std::make_unique<JoinFromMedia>(ctx_);
        if (output_.isStream()) return std::make_unique<JoinIntoStream>(ctx_);
        return std::make_unique<JoinInOrder>(ctx_);
    }

    // The joined file, created new in the output folder, or the stream the
    // front end handed in.
    Status OpenOutput() {
        if (ctx_.joinedSink) {
            output_.UseStream(*ctx_.joinedSink);
            return {};
        }
        // The joined file is as private as the pieces it comes from: it
        // takes the first piece's permission bits, under the umask.
        unsigned mode = kDefaultFileMode;
        if (!plan_.pieces.empty()) {
            const FileInfo first = ctx_.files.Stat(plan_.piecesFolder + plan_.pieces.front().name);
            if (first.exists()) mode = first.mode & 0777;
        }
        if (plan_.sums) output_.TakeTime(plan_.sums->sourceModifiedNs);
        return output_.Create(plan_.record.fileName, mode, NeededRoom());
    }

    // The joined size, where it is known before the first byte is written:
    // from the checksum file, or the pieces' sizes; not for pieces on
    // media, which are known one at a time.
    std::optional<std::int64_t> NeededRoom() const {
        if (plan_.sums && !plan_.partSet) return plan_.sums->joinedSize;
        std::int64_t needed = 0;
        for (const PlannedPiece& piece : plan_.pieces) {
            if (piece.size < 0) return std::nullopt;
            needed += piece.size;
        }
        return needed;
    }

    // Only a join into a file of its own can start again: bytes that went
    // out into a stream, or pieces on media already taken out, cannot.
    bool CanRebuildDamaged() const {
        return plan_.sums && plan_.rebuild && plan_.rebuild->HasVolumes() && !plan_.rebuilt &&
               !ctx_.joinedSink && !plan_.checkEachPiece && !plan_.joinedDigest;
    }

    std::vector<Sha256Digest> ExpectedDigests() const {
        std::vector<Sha256Digest> expected;
        for (const PieceDigest& piece : plan_.sums->pieces) expected.push_back(piece.digest);
        return expected;
    }

    // The joined file holds a damaged piece and goes; the pieces are
    // rebuilt and the file is created anew.
    Status RebuildDamaged(const std::vector<Sha256Digest>& digests) {
        output_.Remove();
        if (Status rebuilt = planner_.RebuildDamaged(digests); !rebuilt.ok()) return rebuilt;
        route_.reset();
        outcome_.pieces = 0;
        outcome_.bytes = 0;
        ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
        if (Status whole = planner_.CheckPiecesAgainstSums(); !whole.ok()) return whole;
        return OpenOutput();
    }

    // Every piece matched, in order and of its size: the joined file is the
    // file that was split. One that does not holds nothing of value; it is
    // removed, and the pieces stay for another try.
    Status CheckDigests() {
        const std::optional<std::size_t> damaged = route_->FirstMismatch(*plan_.sums);
        if (!damaged) return {};
        return FailDamaged(plan_.sums->pieces[*damaged].name);
    }

    // The digest of the whole joined file, which another splitter's
    // checksum file may give in place of the pieces'.
    Status CheckJoinedDigest() {
        if (route_->WholeDigest() == plan_.joinedDigest) return {};
        return FailDamaged(plan_.record.fileName);
    }

    // A piece, or the whole file, that does not match: the joined file
    // holds nothing of value and goes; a stream cannot be taken back.
    Status FailDamaged(const std::string& name) {
        std::string message = DamagedPieceMessage(name);
        if (!output_.isStream()) {
            output_.Discard();
            message += "\n";
            message += kMsgPiecesKept;
        }
        return Status::Failed(std::move(message));
    }

    // After the route's failure: the joined file is closed (Drop then
    // removes it), and a close that fails is told after what stopped the
    // route.
    Status Abandon(Status failed) {
        const Status closed = output_.Abandon();
        for (const StatusNotice& notice : closed.notices()) failed.Then(notice);
        return failed;
    }

    // The joined file is whole, on stable storage and under its name. The
    // set goes as far as each of its files proves to be what the set
    // says; a piece that stays (a read-only disc, a folder of someone
    // else's, other bytes than listed) keeps the files that describe the
    // set, and the join still succeeds: its file is whole.
    void DeleteSet() {
        SetDeletion set;
        set.folder = request_.workDir;
        // Another splitter's set has no files of ours beside it.
        if (!plan_.partSet) set.setFile = request_.targetName;
        // Pieces read from a work folder were not read where they go from.
        const bool readHere = plan_.piecesFolder == request_.workDir;
        const std::optional<ChecksumRecord>& sums = plan_.sums;
        for (std::size_t i = 0; i < plan_.pieces.size(); ++i) {
            const PlannedPiece& planned = plan_.pieces[i];
            SetDeletion::Piece piece{planned.name, planned.size, std::nullopt, readHere};
            if (sums && i < sums->pieces.size()) piece.digest = sums->pieces[i].digest;
            set.pieces.push_back(std::move(piece));
        }
        if (sums && !plan_.partSet) {
            set.recovery = sums->recovery;
            set.checksumFile = true;
        }
        if (plan_.rebuild) set.madeByJoin = plan_.rebuild->backups();
        DeleteJoinedSet(ctx_, set);
    }

    EngineContext& ctx_;
    const JobRequest& request_;
    JobOutcome outcome_;
    JoinPlan plan_;
    JoinPlanner planner_;
    JoinOutput output_;
    std::optional<KeystreamCipher> cipher_;
    std::unique_ptr<JoinRoute> route_;
    bool deleting_ = false;
};

}  // namespace

// The job's failure is told by the worker, once, after everything the join
// made for itself is gone.
JobOutcome RunJoin(EngineContext& ctx) {
    return Joiner(ctx).Run();
}

}  // namespace cleavix
