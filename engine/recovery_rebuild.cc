#include "recovery_rebuild.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "common/notices.h"
#include "engine/messages.h"
#include "engine/recovery.h"
#include "engine_files.h"
#include "gf16.h"
#include "rebuild_solver.h"
#include "slice_rebuild.h"

namespace cleavix {
namespace {

// NAME.1, NAME.2, ... are tried for a damaged piece kept aside; past this
// many the folder is not one to keep more in.
constexpr int kBackupNumbers = 10000;

}  // namespace

PieceRebuild::PieceRebuild(EngineContext& ctx, const ChecksumRecord& sums, std::string setFolder,
                           std::string workParent)
    : ctx_(ctx),
      sums_(sums),
      setFolder_(std::move(setFolder)),
      workParent_(std::move(workParent)),
      piecesFolder_(setFolder_) {}

bool PieceRebuild::LooksIncomplete() const {
    for (std::size_t i = 0; i < sums_.pieces.size(); ++i) {
        const FileInfo info = ctx_.files.Stat(setFolder_ + sums_.pieces[i].name);
        const auto number = static_cast<std::int64_t>(i) + 1;
        if (!info.isRegular || info.size != LayoutOf(sums_).SizeOf(number)) return true;
    }
    return false;
}

Status PieceRebuild::Rebuild(const std::vector<Sha256Digest>* known) {
    const SetSurvey survey = SurveySet(ctx_.files, setFolder_, sums_, known);
    if (survey.problems.empty()) return {};
    std::vector<std::string> names;
    for (const PieceProblem& problem : survey.problems) names.push_back(problem.name);
    const auto count = static_cast<std::int64_t>(names.size());
    if (survey.intactVolumes < count)
        return Status::Failed(TooFewVolumesMessage(names, count - survey.intactVolumes));
    RecoveryVolumes volumes;
    if (Status read =
            ReadRecoveryVolumes(ctx_.files, setFolder_, sums_, survey.intactRecovery, &volumes);
        !read.ok())
        return read;
    const auto slices = static_cast<std::int64_t>(volumes.slices.size());
    if (slices < count) return Status::Failed(TooFewVolumesMessage(names, count - slices));
    const std::set<std::string> named(names.begin(), names.end());
    std::vector<bool> lost;
    for (const PieceDigest& piece : sums_.pieces) lost.push_back(named.count(piece.name) > 0);
    if (Status made = MakeWorkFolder(lost); !made.ok()) return made;
    if (Status solved = Solve(volumes, lost, names); !solved.ok()) return solved;
    if (workParent_.empty()) {
        if (Status moved = MoveIntoSet(names); !moved.ok()) return moved;
        work_.reset();
        piecesFolder_ = setFolder_;
    }
    ShowNotice(ctx_.notices, ctx_.settings, RebuiltMessage(names));
    return {};
}

Status PieceRebuild::MakeWorkFolder(const std::vector<bool>& lost) {
    // A second rebuild, after a damaged piece, starts from the set again.
    work_.reset();
    const std::string& parent = workParent_.empty() ? setFolder_ : workParent_;
    work_ = std::make_unique<WorkFolder>(ctx_.files, parent);
    if (!work_->made()) return FileFailure(kMsgCannotCreate, parent, work_->error());
    if (workParent_.empty()) return {};
    for (std::size_t i = 0; i < sums_.pieces.size(); ++i) {
        if (lost[i]) continue;
        const std::string& name = sums_.pieces[i].name;
        const IoStatus linked = work_->Link(setFolder_ + name, name);
        if (!linked.ok()) return FileFailure(kMsgCannotCreate, name, linked.error);
    }
    piecesFolder_ = work_->path();
    return {};
}

Status PieceRebuild::Solve(const RecoveryVolumes& volumes, const std::vector<bool>& lost,
                           const std::vector<std::string>& names) {
    const Gf16* field = Gf16::Field();
    if (field == nullptr) return Status::Failed(RebuildFailedMessage(names));
    std::vector<std::uint32_t> lostConstants;
    std::vector<std::uint32_t> intactConstants;
    for (std::size_t i = 0; i < volumes.constants.size(); ++i)
        (lost[i] ? lostConstants : intactConstants).push_back(volumes.constants[i]);
    std::vector<std::uint32_t> exponents;
    for (const RecoverySliceAt& slice : volumes.slices) exponents.push_back(slice.exponent);
    const RebuildFactors factors = SolveRebuild(*field, lostConstants, intactConstants, exponents);
    if (!factors.solvable) return Status::Failed(RebuildFailedMessage(names));

    const PieceLayout layout = LayoutOf(sums_);
    std::vector<SliceSource> sources;
    std::vector<SliceTarget> targets;
    for (std::size_t i = 0; i < volumes.constants.size(); ++i) {
        const PieceDigest& piece = sums_.pieces[i];
        const std::int64_t length = layout.SizeOf(static_cast<std::int64_t>(i) + 1);
        if (lost[i]) {
            targets.push_back({work_->path() + piece.name, piece.name, length, piece.digest});
            continue;
        }
        SliceSource source{setFolder_ + piece.name, 0, length, {}};
        for (const auto& row : factors.intact) source.factors.push_back(row[sources.size()]);
        sources.push_back(std::move(source));
    }
    for (std::size_t i = 0; i < factors.volumes.size(); ++i) {
        const RecoverySliceAt& slice = volumes.slices[factors.volumes[i]];
        SliceSource source{setFolder_ + slice.name, slice.dataOffset, volumes.sliceSize, {}};
        for (const auto& row : factors.volume) source.factors.push_back(row[i]);
        sources.push_back(std::move(source));
    }
    // A lost empty last piece is made anew as it is: no source has a
    // share in it.
    for (std::size_t i = volumes.constants.size(); i < lost.size(); ++i) {
        if (!lost[i]) continue;
        const PieceDigest& piece = sums_.pieces[i];
        targets.push_back({work_->path() + piece.name, piece.name, 0, piece.digest});
        for (SliceSource& source : sources) source.factors.push_back(0);
    }
    SliceRebuildLimits limits;
    limits.memory = ctx_.recoveryMemory;
    return RebuildSlices(ctx_.files, volumes.sliceSize, sources, targets, ctx_.progress.cancelled,
                         limits);
}

Status PieceRebuild::MoveIntoSet(const std::vector<std::string>& lost) {
    for (const std::string& name : lost) {
        // Only the file the rebuild wrote counts, never a link.
        const FileInfo rebuilt = ctx_.files.Lstat(work_->path() + name);
        if (!rebuilt.isRegular || rebuilt.isSymlink)
            return Status::Failed(RebuildFailedMessage(lost));
        if (ctx_.files.Lstat(setFolder_ + name).exists()) {
            if (Status kept = KeepAside(name); !kept.ok()) return kept;
        }
        const IoStatus moved = ctx_.files.RenameNoReplace(work_->path() + name, setFolder_ + name);
        if (!moved.ok()) return FileFailure(kMsgCannotCreate, name, moved.error);
    }
    return {};
}

Status PieceRebuild::KeepAside(const std::string& name) {
    for (int n = 1; n <= kBackupNumbers; ++n) {
        const std::string backup = name + "." + std::to_string(n);
        const IoStatus kept = ctx_.files.RenameNoReplace(setFolder_ + name, setFolder_ + backup);
        if (kept.ok()) {
            backups_.push_back(backup);
            return {};
        }
        if (kept.error != EEXIST) return FileFailure(kMsgCannotCreate, name, kept.error);
    }
    return FileFailure(kMsgCannotCreate, name, EEXIST);
}

}  // namespace cleavix
