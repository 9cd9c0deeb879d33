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

extern char** environ;

namespace cleavix {
namespace {

// par2's exit status, or -1 with `error` set when it could not be run. It
// runs in `folder`, where it finds the pieces beside the file it is given.
int RunPar2(const std::string& folder, const std::vector<std::string>& args, int* error) {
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
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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

std::optional<std::set<std::string>> Listing(FileSystem& files, const std::string& folder) {
    std::vector<std::string> names;
    if (!files.ListFolder(folder, &names).ok()) return std::nullopt;
    return std::set<std::string>(names.begin(), names.end());
}

// par2 keeps a piece it replaces under the name with the first free
// number after it.
bool IsBackupOf(const std::string& name, const std::string& piece) {
    if (name.size() <= piece.size() + 1 || name.compare(0, piece.size(), piece) != 0 ||
        name[piece.size()] != '.') {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(piece.size()) + 1, name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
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
        if (!info.isRegular ||
            info.size != SplitPieceSize(sums_.pieceSize, sums_.joinedSize, number))
            return true;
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
    if (!workParent_.empty() && MakeWorkFolder(survey) != 0) return 1;
    return RunRepair(lost);
}

int PieceRebuild::MakeWorkFolder(const SetSurvey& survey) {
    // A second rebuild, after a damaged piece, starts from the set again.
    work_.reset();
    work_ = std::make_unique<WorkFolder>(ctx_.files, workParent_);
    if (!work_->made()) {
        ReportFileError(ctx_, kMsgCannotCreate, workParent_, work_->error());
        return 1;
    }
    std::set<std::string> lost;
    for (const PieceProblem& problem : survey.problems) lost.insert(problem.name);
    std::vector<std::string> reachable;
    for (const PieceDigest& piece : sums_.pieces) {
        if (lost.count(piece.name) == 0) reachable.push_back(piece.name);
    }
    for (const PieceDigest& file : sums_.recovery) {
        if (ctx_.files.Stat(setFolder_ + file.name).isRegular) reachable.push_back(file.name);
    }
    for (const std::string& name : reachable) {
        const IoStatus linked = work_->Link(setFolder_ + name, name);
        if (!linked.ok()) {
            ReportFileError(ctx_, kMsgCannotCreate, name, linked.error);
            return 1;
        }
    }
    piecesFolder_ = work_->path();
    return 0;
}

int PieceRebuild::RunRepair(const std::vector<std::string>& lost) {
    const std::string& folder = work_ ? work_->path() : setFolder_;
    // Any volume holds the set's description; the index may be lost too.
    std::string description = kRecoveryIndexName;
    if (!ctx_.files.Stat(folder + description).isRegular) {
        for (const PieceDigest& file : sums_.recovery) {
            if (ctx_.files.Stat(folder + file.name).isRegular) {
                description = file.name;
                break;
            }
        }
    }
    const auto before = Listing(ctx_.files, setFolder_);
    int error = 0;
    const int status = RunPar2(folder, {"par2", "repair", "-q", "--", description}, &error);
    const auto after = Listing(ctx_.files, setFolder_);
    if (!work_ && before && after) {
        // Only what par2 made now: a NAME.1 that was there is the user's.
        for (const std::string& name : *after) {
            if (before->count(name) != 0) continue;
            for (const std::string& piece : lost) {
                if (IsBackupOf(name, piece)) backups_.push_back(name);
            }
        }
    }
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
    ShowNotice(ctx_.notices, ctx_.settings, RebuiltMessage(lost));
    return 0;
}

}  // namespace cleavix
