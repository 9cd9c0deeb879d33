#include "recovery_rebuild.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "common/notices.h"
#include "engine/messages.h"
#include "engine/recovery.h"
#include "engine_files.h"
#include "par2_reader.h"
#include "platform/process_runner.h"
#include "platform/program_lookup.h"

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
    std::vector<std::string> lost;
    for (const PieceProblem& problem : survey.problems) lost.push_back(problem.name);
    const auto count = static_cast<std::int64_t>(lost.size());
    if (survey.intactVolumes < count)
        return Status::Failed(TooFewVolumesMessage(lost, count - survey.intactVolumes));
    // Volumes that match the checksum file but describe other files came
    // with a checksum file made for them: not this set's.
    if (!DescribesOnlyThePieces(survey)) return Status::Failed(kMsgChecksumDamaged);
    // Looked up before any change of folder, and never inside the set.
    const std::string program = FindProgram("par2", ProgramSearchPath(), setFolder_);
    if (program.empty()) return Status::Failed(kMsgPar2Missing);
    if (Status made = MakeWorkFolder(survey); !made.ok()) return made;
    if (Status repaired = RunRepair(program, survey, lost); !repaired.ok()) return repaired;
    if (workParent_.empty()) {
        if (Status moved = MoveIntoSet(lost); !moved.ok()) return moved;
        work_.reset();
        piecesFolder_ = setFolder_;
    }
    ShowNotice(ctx_.notices, ctx_.settings, RebuiltMessage(lost));
    return {};
}

bool PieceRebuild::DescribesOnlyThePieces(const SetSurvey& survey) const {
    std::set<std::string> pieces;
    for (const PieceDigest& piece : sums_.pieces) pieces.insert(piece.name);
    std::optional<Md5Digest> setId;
    for (const std::string& name : survey.intactRecovery) {
        const Par2Description description = ReadPar2Description(ctx_.files, setFolder_ + name);
        if (!description.valid) return false;
        // par2 would take the packets of another set as well.
        if (setId && *setId != description.setId) return false;
        setId = description.setId;
        for (const std::string& described : description.names) {
            if (pieces.count(described) == 0) return false;
        }
    }
    return true;
}

Status PieceRebuild::MakeWorkFolder(const SetSurvey& survey) {
    // A second rebuild, after a damaged piece, starts from the set again.
    work_.reset();
    const std::string& parent = workParent_.empty() ? setFolder_ : workParent_;
    work_ = std::make_unique<WorkFolder>(ctx_.files, parent);
    if (!work_->made()) return FileFailure(kMsgCannotCreate, parent, work_->error());
    std::set<std::string> lost;
    for (const PieceProblem& problem : survey.problems) lost.insert(problem.name);
    std::vector<std::string> reachable;
    for (const PieceDigest& piece : sums_.pieces) {
        if (lost.count(piece.name) == 0) reachable.push_back(piece.name);
    }
    reachable.insert(reachable.end(), survey.intactRecovery.begin(), survey.intactRecovery.end());
    for (const std::string& name : reachable) {
        const IoStatus linked = work_->Link(setFolder_ + name, name);
        if (!linked.ok()) return FileFailure(kMsgCannotCreate, name, linked.error);
    }
    if (!workParent_.empty()) piecesFolder_ = work_->path();
    return {};
}

Status PieceRebuild::RunRepair(const std::string& program, const SetSurvey& survey,
                               const std::vector<std::string>& lost) {
    // Any volume holds the set's description; the index may be lost too.
    const auto& files = survey.intactRecovery;
    const bool index = std::find(files.begin(), files.end(), kRecoveryIndexName) != files.end();
    const std::string description = index ? std::string(kRecoveryIndexName) : files.front();
    ProcessSpec spec;
    spec.program = program;
    spec.arguments = {"par2", "repair", "-q", "--", description};
    // It finds the pieces beside the file it is given.
    spec.folder = work_->path();
    spec.silenced = true;
    ProcessRunner& runner = ctx_.processes ? *ctx_.processes : SystemProcessRunner();
    const ProcessStart started = runner.Start(spec);
    const ProcessExit ended = started.ok() ? runner.Wait(started.id) : ProcessExit{};
    // Ctrl-C reaches par2 too, which then stops half-way: the user's
    // answer, not a failure of the set.
    if (ctx_.progress.cancelled.load(std::memory_order_relaxed))
        return Status::Cancelled(kMsgJoinInterrupted);
    if (started.error == ENOENT) return Status::Failed(kMsgPar2Missing);
    if (!ended.succeeded()) return Status::Failed(RebuildFailedMessage(lost));
    return {};
}

Status PieceRebuild::MoveIntoSet(const std::vector<std::string>& lost) {
    for (const std::string& name : lost) {
        // Only a file par2 wrote counts; a link would be one of ours, or
        // lead out of the folder.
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
