#include "join_plan.h"

#include <cerrno>

#include "checksum_load.h"
#include "common/notices.h"
#include "common/path_helpers.h"
#include "engine/messages.h"
#include "engine/part_set.h"
#include "engine/password_check.h"
#include "engine/set_reader.h"
#include "engine/set_scan.h"
#include "join_fail.h"
#include "media_gather.h"

namespace cleavix {

int JoinPlanner::PlanSetFile(std::string& key) {
    plan_.piecesFolder = request_.workDir;
    const SetFileRead set = ReadSetFile(ctx_.files, request_.targetName);
    // The set file is named as the user gave it.
    const std::string& setPath = request_.targetName;
    if (set.status == SetReadStatus::CannotOpen)
        return JoinFailure(ctx_, kMsgCannotOpen, setPath, set.error);
    if (set.status == SetReadStatus::ReadError)
        return JoinFailure(ctx_, kMsgReadError, setPath, set.error);
    if (set.status == SetReadStatus::CloseError)
        return JoinFailure(ctx_, kMsgCannotClose, setPath, set.error);
    plan_.record = set.record;
    const bool encrypted = !plan_.record.noPassword;
    if (encrypted && SettleJobKey(ctx_, key) != 0) return 1;
    ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
    outcome_.joinedName = plan_.record.fileName;
    // The names come from a file anyone may have written: none may
    // reach outside the set file's folder.
    if (set.status == SetReadStatus::Malformed) return JoinFailure(ctx_, kMsgCannotCreate);

    // Everything that can be known before the joined file exists is
    // checked first: the set whole, and the password.
    LoadedChecksums loaded =
        LoadChecksums(ctx_.files, request_.workDir, plan_.record, BaseName(request_.targetName));
    if (loaded.state == ChecksumLoad::kDamaged || loaded.state == ChecksumLoad::kOtherSet) {
        return JoinFailure(ctx_, kMsgChecksumDamaged);
    }
    // Pieces spread over several media are looked at one by one, as
    // each medium comes in.
    plan_.onMedia = request_.piecesOnMedia;
    plan_.checkEachPiece = ctx_.joinedSink != nullptr || plan_.onMedia;
    if (loaded.state == ChecksumLoad::kLoaded) {
        plan_.sums = std::move(loaded.record);
        return PlanWithChecksums(key);
    }
    if (request_.piecesOnMedia) {
        plan_.mediaNames.emplace(SetSequence(plan_.record));
        return 0;
    }
    return CheckPiecesBySize();
}

int JoinPlanner::PlanWithChecksums(const std::string& key) {
    const ChecksumRecord& sums = *plan_.sums;
    if (request_.piecesOnMedia && !sums.recovery.empty() && !request_.outputDir.empty()) {
        if (GatherMedia() != 0) return 1;
    } else if (request_.piecesOnMedia) {
        for (std::size_t i = 0; i < sums.pieces.size(); ++i) {
            const auto number = static_cast<std::int64_t>(i) + 1;
            plan_.pieces.push_back({sums.pieces[i].name, LayoutOf(sums).SizeOf(number)});
        }
    } else if (RebuildIfIncomplete(RebuildParent()) != 0) {
        return 1;
    }
    if (!plan_.record.noPassword && CheckKey(key) != 0) return 1;
    return 0;
}

// Another splitter's NAME.001, NAME.002, ...: plain, numbered, and checked
// against the checksum file that came with it, if any.
int JoinPlanner::PlanPartSet() {
    plan_.piecesFolder = request_.workDir;
    const std::string first = BaseName(request_.targetName);
    const PartSetScan scan = ScanPartSet(ctx_.files, request_.workDir, first);
    ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
    plan_.record.fileName = scan.joinedName;
    outcome_.joinedName = scan.joinedName;
    plan_.partSet = true;
    if (!scan.ok()) return JoinFailure(ctx_, PartSetFaultMessage(scan));
    plan_.checkEachPiece = ctx_.joinedSink != nullptr;
    for (std::size_t i = 0; i < scan.names.size(); ++i)
        plan_.pieces.push_back({scan.names[i], scan.sizes[i]});
    if (!scan.pieceDigests.empty()) {
        ChecksumRecord sums;
        sums.pieces = scan.pieceDigests;
        plan_.sums = std::move(sums);
    }
    plan_.joinedDigest = scan.joinedDigest;
    if (scan.mayGoOn) ShowAlways(ctx_.notices, std::string(kMsgMayGoOn) + "\n" + scan.nextName);
    return 0;
}

// With a checksum file: every piece it counts is there and of the size the
// split gave it. A file named after the last piece is no part of the set.
int JoinPlanner::CheckPiecesAgainstSums() {
    const ChecksumRecord& sums = *plan_.sums;
    for (std::size_t i = 0; i < sums.pieces.size(); ++i) {
        const std::string& name = sums.pieces[i].name;
        const FileInfo info = ctx_.files.Stat(plan_.piecesFolder + name);
        if (!info.exists()) return JoinFailure(ctx_, kMsgCannotOpen, name, info.error);
        if (!info.isRegular)
            return JoinFailure(ctx_, kMsgCannotOpen, name, info.isDirectory ? EISDIR : EINVAL);
        const auto number = static_cast<std::int64_t>(i) + 1;
        const std::int64_t size = LayoutOf(sums).SizeOf(number);
        if (info.size != size) return JoinFailure(ctx_, DamagedPieceMessage(name));
        plan_.pieces.push_back({name, size});
    }
    return 0;
}

// A set folder that the join may not write in (a read-only disc, or a join
// into another folder, which leaves the set as it is) has its rebuild done
// in a work folder in the output folder.
std::string JoinPlanner::RebuildParent() const {
    if (request_.outputDir.empty() && ctx_.files.CheckWriteAccess(request_.workDir).ok()) return {};
    return JoinOutputFolder(request_);
}

// With recovery volumes, pieces missing or of the wrong size are rebuilt
// first; then every piece must be there and of its size.
int JoinPlanner::RebuildIfIncomplete(const std::string& workParent) {
    if (!plan_.sums->recovery.empty()) {
        plan_.rebuild.emplace(ctx_, *plan_.sums, plan_.piecesFolder, workParent);
        if (plan_.rebuild->LooksIncomplete()) {
            plan_.rebuilt = true;
            if (plan_.rebuild->Rebuild() != 0) return 1;
            plan_.piecesFolder = plan_.rebuild->piecesFolder();
        }
    }
    return CheckPiecesAgainstSums();
}

int JoinPlanner::RebuildDamaged(const std::vector<Sha256Digest>& digests) {
    plan_.rebuilt = true;
    if (plan_.rebuild->Rebuild(&digests) != 0) return 1;
    plan_.piecesFolder = plan_.rebuild->piecesFolder();
    plan_.pieces.clear();
    return 0;
}

// A set with volumes on several media: everything gathered into a work
// folder of the output folder first, so that what is lost can be rebuilt
// there; the join then reads the copies as a set in one folder.
int JoinPlanner::GatherMedia() {
    const std::string& outputFolder = JoinOutputFolder(request_);
    plan_.gathered = std::make_unique<WorkFolder>(ctx_.files, outputFolder);
    if (!plan_.gathered->made())
        return JoinFailure(ctx_, kMsgCannotCreate, outputFolder, plan_.gathered->error());
    switch (GatherFromMedia(ctx_, *plan_.sums, request_.workDir, plan_.gathered->path())) {
        case GatherResult::kGathered:
            break;
        case GatherResult::kFailed:
            return 1;
        case GatherResult::kInterrupted:
            ShowAlways(ctx_.notices, kMsgJoinInterrupted);
            return 1;
    }
    ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
    plan_.onMedia = false;
    plan_.checkEachPiece = ctx_.joinedSink != nullptr;
    plan_.piecesFolder = plan_.gathered->path();
    // The gathered copies are the join's own: rebuilt where they are.
    return RebuildIfIncomplete({});
}

int JoinPlanner::CheckKey(const std::string& key) {
    switch (CheckPassword(key, *plan_.sums->password)) {
        case PasswordVerdict::kMatches:
            return 0;
        case PasswordVerdict::kDiffers:
            return JoinFailure(ctx_, kMsgWrongPassword);
        case PasswordVerdict::kCannotCompute:
            break;
    }
    return JoinFailure(ctx_, kMsgCannotCheckPassword);
}

// A set from an older program, without a checksum file: its sizes decide
// whether it is whole.
int JoinPlanner::CheckPiecesBySize() {
    const SizeRuleScan scan = ScanBySizeRule(ctx_.files, request_.workDir, plan_.record);
    // A FIFO would stall the join and a device would fill the disk.
    if (!scan.irregularName.empty()) return JoinFailure(ctx_, kMsgCannotOpen);
    // The first piece that is not there is named.
    if (scan.incomplete) return JoinFailure(ctx_, kMsgCannotOpen, scan.missingName, ENOENT);
    if (!scan.wrongSize.empty()) {
        const auto first = static_cast<std::size_t>(scan.wrongSize.front() - 1);
        return JoinFailure(ctx_, DamagedPieceMessage(scan.names[first]));
    }
    for (std::size_t i = 0; i < scan.names.size(); ++i) {
        plan_.pieces.push_back({scan.names[i], scan.sizes[i]});
    }
    return 0;
}

}  // namespace cleavix
