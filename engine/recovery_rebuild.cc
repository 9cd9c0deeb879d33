#include "recovery_rebuild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "common/notices.h"
#include "engine/messages.h"
#include "engine/recovery.h"
#include "engine_files.h"
#include "par2_reader.h"
#include "platform/program_lookup.h"

extern char** environ;

namespace cleavix {
namespace {

// NAME.1, NAME.2, ... are tried for a damaged piece kept aside; past this
// many the folder is not one to keep more in.
constexpr int kBackupNumbers = 10000;

// par2's exit status, or -1 with `error` set when it could not be run.
// `program` is its absolute path; it runs in `folder`, where it finds the
// pieces beside the file it is given.
int RunPar2(const std::string& program, const std::string& folder,
            const std::vector<std::string>& args, int* error) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Its report is not ours to show; its verdict is its exit status.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Not posix_spawnp: a search after the change of folder would find a
    // par2 of the set's through a relative PATH entry.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *error = spawned;
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            *error = errno;
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

int PieceRebuild::Rebuild(const std::vector<Sha256Digest>* known) {
    const SetSurvey survey = SurveySet(ctx_.files, setFolder_, sums_, known);
    if (survey.problems.empty()) return 0;
    std::vector<std::string> lost;
    for (const PieceProblem& problem : survey.problems) lost.push_back(problem.name);
    const auto count = static_cast<std::int64_t>(lost.size());
    if (survey.intactVolumes < count) {
        ShowError(ctx_.notices, ctx_.settings,
                  TooFewVolumesMessage(lost, count - survey.intactVolumes));
        return 1;
    }
    // Volumes that match the checksum file but describe other files came
    // with a checksum file made for them: not this set's.
    if (!DescribesOnlyThePieces(survey)) {
        ShowError(ctx_.notices, ctx_.settings, kMsgChecksumDamaged);
        return 1;
    }
    // Looked up before any change of folder, and never inside the set.
    const std::string program = FindProgram("par2", ProgramSearchPath(), setFolder_);
    if (program.empty()) {
        ShowError(ctx_.notices, ctx_.settings, kMsgPar2Missing);
        return 1;
    }
    if (MakeWorkFolder(survey) != 0) return 1;
    if (RunRepair(program, survey, lost) != 0) return 1;
    if (workParent_.empty()) {
        if (MoveIntoSet(lost) != 0) return 1;
        work_.reset();
        piecesFolder_ = setFolder_;
    }
    ShowNotice(ctx_.notices, ctx_.settings, RebuiltMessage(lost));
    return 0;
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

int PieceRebuild::MakeWorkFolder(const SetSurvey& survey) {
    // A second rebuild, after a damaged piece, starts from the set again.
    work_.reset();
    const std::string& parent = workParent_.empty() ? setFolder_ : workParent_;
    work_ = std::make_unique<WorkFolder>(ctx_.files, parent);
    if (!work_->made()) {
        ReportFileError(ctx_, kMsgCannotCreate, parent, work_->error());
        return 1;
    }
    std::set<std::string> lost;
    for (const PieceProblem& problem : survey.problems) lost.insert(problem.name);
    std::vector<std::string> reachable;
    for (const PieceDigest& piece : sums_.pieces) {
        if (lost.count(piece.name) == 0) reachable.push_back(piece.name);
    }
    reachable.insert(reachable.end(), survey.intactRecovery.begin(), survey.intactRecovery.end());
    for (const std::string& name : reachable) {
        const IoStatus linked = work_->Link(setFolder_ + name, name);
        if (!linked.ok()) {
            ReportFileError(ctx_, kMsgCannotCreate, name, linked.error);
            return 1;
        }
    }
    if (!workParent_.empty()) piecesFolder_ = work_->path();
    return 0;
}

int PieceRebuild::RunRepair(const std::string& program, const SetSurvey& survey,
                            const std::vector<std::string>& lost) {
    // Any volume holds the set's description; the index may be lost too.
    const auto& files = survey.intactRecovery;
    const bool index = std::find(files.begin(), files.end(), kRecoveryIndexName) != files.end();
    const std::string description = index ? std::string(kRecoveryIndexName) : files.front();
    int error = 0;
    const int status =
        RunPar2(program, work_->path(), {"par2", "repair", "-q", "--", description}, &error);
    // Ctrl-C reaches par2 too, which then stops half-way: the user's
    // answer, not a failure of the set.
    if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) {
        ShowAlways(ctx_.notices, kMsgJoinInterrupted);
        return 1;
    }
    if (status == -1 && error == ENOENT) {
        ShowError(ctx_.notices, ctx_.settings, kMsgPar2Missing);
        return 1;
    }
    if (status != 0) {
        ShowError(ctx_.notices, ctx_.settings, RebuildFailedMessage(lost));
        return 1;
    }
    return 0;
}

int PieceRebuild::MoveIntoSet(const std::vector<std::string>& lost) {
    for (const std::string& name : lost) {
        // Only a file par2 wrote counts; a link would be one of ours, or
        // lead out of the folder.
        const FileInfo rebuilt = ctx_.files.Lstat(work_->path() + name);
        if (!rebuilt.isRegular || rebuilt.isSymlink) {
            ShowError(ctx_.notices, ctx_.settings, RebuildFailedMessage(lost));
            return 1;
        }
        if (ctx_.files.Lstat(setFolder_ + name).exists() && KeepAside(name) != 0) return 1;
        const IoStatus moved = ctx_.files.RenameNoReplace(work_->path() + name, setFolder_ + name);
        if (!moved.ok()) {
            ReportFileError(ctx_, kMsgCannotCreate, name, moved.error);
            return 1;
        }
    }
    return 0;
}

int PieceRebuild::KeepAside(const std::string& name) {
    for (int n = 1; n <= kBackupNumbers; ++n) {
        const std::string backup = name + "." + std::to_string(n);
        const IoStatus kept = ctx_.files.RenameNoReplace(setFolder_ + name, setFolder_ + backup);
        if (kept.ok()) {
            backups_.push_back(backup);
            return 0;
        }
        if (kept.error != EEXIST) {
            ReportFileError(ctx_, kMsgCannotCreate, name, kept.error);
            return 1;
        }
    }
    ReportFileError(ctx_, kMsgCannotCreate, name, EEXIST);
    return 1;
}

}  // namespace cleavix
