#include "join_plan.h"

#include <cerrno>

#include "age_set_open.h"
#include "checksum_load.h"
#include "common/notices.h"
#include "common/path_helpers.h"
#include "engine/messages.h"
#include "engine/part_set.h"
#include "engine/password_check.h"
#include "engine/set_reader.h"
#include "engine/set_scan.h"
#include "engine_files.h"
#include "media_gather.h"

namespace cleavix {

Status JoinPlanner::PlanSetFile(std::string& key) {
    plan_.piecesFolder = request_.workDir;
    const SetFileRead set = ReadSetFile(ctx_.files, request_.targetName);
    // The set file is named as the user gave it.
    const std::string& setPath = request_.targetName;
    if (set.status == SetReadStatus::kCannotOpen)
        return FileFailure(kMsgCannotOpen, setPath, set.error);
    if (set.status == SetReadStatus::kReadError)
        return FileFailure(kMsgReadError, setPath, set.error);
    if (set.status == SetReadStatus::kCloseError)
        return FileFailure(kMsgCannotClose, setPath, set.error);
    plan_.record = set.record;
    const bool encrypted = !plan_.record.noPassword;
    if (encrypted) {
        if (Status settled = SettleKey(ctx_, key); !settled.ok()) return settled;
    }
    ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
    outcome_.joinedName = plan_.record.fileName;
    // The names come from a file anyone may have written: none may
    // reach outside the set file's folder.
    if (set.status == SetReadStatus::kMalformed) return Status::Failed(kMsgCannotCreate);

    // Everything that can be known before the joined file exists is
    // checked first: the set whole, and the password.
    LoadedChecksums loaded =
        LoadChecksums(ctx_.files, request_.workDir, plan_.record, BaseName(request_.targetName));
    if (loaded.state == ChecksumLoad::kDamaged || loaded.state == ChecksumLoad::kOtherSet) {
        return Status::Failed(kMsgChecksumDamaged);
    }
    if (loaded.state == ChecksumLoad::kStale) ShowAlways(ctx_.notices, kMsgChecksumOfOtherSet);
    if (loaded.state == ChecksumLoad::kLoaded) plan_.sums = std::move(loaded.record);
    if (Status planned = PlanPieces(key); !planned.ok()) return planned;
    if (!plan_.record.noPassword || request_.keepEncrypted) return {};
    return OpenAgeStream();
}

Status JoinPlanner::PlanPieces(std::string& key) {
    // Pieces spread over several media are looked at one by one, as
    // each medium comes in.
    plan_.onMedia = request_.piecesOnMedia;
    plan_.checkEachPiece = ctx_.joinedSink != nullptr || plan_.onMedia;
    if (plan_.sums) return PlanWithChecksums(key);
    if (request_.piecesOnMedia) {
        plan_.mediaNames.emplace(SetSequence(plan_.record));
        return {};
    }
    return CheckPiecesBySize();
}

Status JoinPlanner::OpenAgeStream() {
    bool age = false;
    if (Status looked = StartsAsAge(ctx_.files, plan_, age); !looked.ok() || !age) return looked;
    bool damaged = false;
    Status opened = OpenAgeSet(ctx_, plan_, plan_.age, &damaged);
    // A head damaged since the split is mended from the recovery volumes
    // like any other piece, and tried once more.
    if (damaged && plan_.rebuild && plan_.rebuild->HasVolumes() && !plan_.rebuilt) {
        plan_.rebuilt = true;
        if (Status rebuilt = plan_.rebuild->Rebuild(); !rebuilt.ok()) return rebuilt;
        plan_.piecesFolder = plan_.rebuild->piecesFolder();
        plan_.pieces.clear();
        if (Status whole = CheckPiecesAgainstSums(); !whole.ok()) return whole;
        opened = OpenAgeSet(ctx_, plan_, plan_.age);
    }
    if (!opened.ok()) return opened;
    const std::string name = AgePlainName(plan_);
    if (name.empty()) return Status::Failed(kMsgCannotCreate);
    plan_.record.fileName = name;
    outcome_.joinedName = name;
    return {};
}

Status JoinPlanner::PlanWithChecksums(std::string& key) {
    const ChecksumRecord& sums = *plan_.sums;
    if (request_.piecesOnMedia && !sums.recovery.empty() && !request_.outputDir.empty()) {
        if (Status gathered = GatherMedia(); !gathered.ok()) return gathered;
    } else if (request_.piecesOnMedia) {
        for (std::size_t i = 0; i < sums.pieces.size(); ++i) {
            const auto number = static_cast<std::int64_t>(i) + 1;
            plan_.pieces.push_back({sums.pieces[i].name, LayoutOf(sums).SizeOf(number)});
        }
    } else if (Status whole = RebuildIfIncomplete(RebuildParent()); !whole.ok()) {
        return whole;
    }
    if (!plan_.record.noPassword) return CheckKey(key);
    return {};
}

// Another splitter's NAME.001, NAME.002, ...: plain, numbered, and checked
// against the checksum file that came with it, if any.
Status JoinPlanner::PlanPartSet() {
    plan_.piecesFolder = request_.workDir;
    const std::string first = BaseName(request_.targetName);
    const PartSetScan scan = ScanPartSet(ctx_.files, request_.workDir, first);
    ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
    plan_.record.fileName = scan.joinedName;
    outcome_.joinedName = scan.joinedName;
    plan_.partSet = true;
    if (!scan.ok()) return Status::Failed(PartSetFaultMessage(scan));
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
    return {};
}

// With a checksum file: every piece it counts is there and of the size the
// split gave it. A file named after the last piece is no part of the set.
Status JoinPlanner::CheckPiecesAgainstSums() {
    const ChecksumRecord& sums = *plan_.sums;
    for (std::size_t i = 0; i < sums.pieces.size(); ++i) {
        const std::string& name = sums.pieces[i].name;
        const FileInfo info = ctx_.files.Stat(plan_.piecesFolder + name);
        if (!info.exists()) return FileFailure(kMsgCannotOpen, name, info.error);
        if (!info.isRegular)
            return FileFailure(kMsgCannotOpen, name, info.isDirectory ? EISDIR : EINVAL);
        const auto number = static_cast<std::int64_t>(i) + 1;
        const std::int64_t size = LayoutOf(sums).SizeOf(number);
        if (info.size != size) return Status::Failed(DamagedPieceMessage(name));
        plan_.pieces.push_back({name, size});
    }
    return {};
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
Status JoinPlanner::RebuildIfIncomplete(const std::string& workParent) {
    if (!plan_.sums->recovery.empty()) {
        plan_.rebuild.emplace(ctx_, *plan_.sums, plan_.piecesFolder, workParent);
        if (plan_.rebuild->LooksIncomplete()) {
            plan_.rebuilt = true;
            if (Status rebuilt = plan_.rebuild->Rebuild(); !rebuilt.ok()) return rebuilt;
            plan_.piecesFolder = plan_.rebuild->piecesFolder();
        }
    }
    return CheckPiecesAgainstSums();
}

Status JoinPlanner::RebuildDamaged(const std::vector<Sha256Digest>& digests) {
    plan_.rebuilt = true;
    if (Status rebuilt = plan_.rebuild->Rebuild(&digests); !rebuilt.ok()) return rebuilt;
    plan_.piecesFolder = plan_.rebuild->piecesFolder();
    plan_.pieces.clear();
    return {};
}

// A set with volumes on several media: everything gathered into a work
// folder of the output folder first, so that what is lost can be rebuilt
// there; the join then reads the copies as a set in one folder.
Status JoinPlanner::GatherMedia() {
    const std::string& outputFolder = JoinOutputFolder(request_);
    plan_.gathered = std::make_unique<WorkFolder>(ctx_.files, outputFolder);
    if (!plan_.gathered->made())
        return FileFailure(kMsgCannotCreate, outputFolder, plan_.gathered->error());
    Status gathered = GatherFromMedia(ctx_, *plan_.sums, request_.workDir, plan_.gathered->path());
    if (!gathered.ok()) return gathered;
    ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
    plan_.onMedia = false;
    plan_.checkEachPiece = ctx_.joinedSink != nullptr;
    plan_.piecesFolder = plan_.gathered->path();
    // The gathered copies are the join's own: rebuilt where they are.
    return RebuildIfIncomplete({});
}

Status JoinPlanner::CheckKey(std::string& key) const {
    switch (MatchSettledKey(key, *plan_.sums->password)) {
        case PasswordVerdict::kMatches:
            return {};
        case PasswordVerdict::kDiffers:
            // Nothing typed: what is wrong is that nothing was given.
            if (request_.keyText.empty() && !SwitchIsOn(ctx_.settings.keyEnabled))
                return Status::Failed(kMsgPasswordNeeded);
            return Status::Failed(kMsgWrongPassword);
        case PasswordVerdict::kCannotCompute:
            break;
    }
    return Status::Failed(kMsgCannotCheckPassword);
}

// A set from an older program, without a checksum file: its sizes decide
// whether it is whole.
Status JoinPlanner::CheckPiecesBySize() {
    const SizeRuleScan scan = ScanBySizeRule(ctx_.files, request_.workDir, plan_.record);
    // A FIFO would stall the join and a device would fill the disk.
    if (!scan.irregularName.empty()) return Status::Failed(kMsgCannotOpen);
    // The first piece that is not there is named.
    if (scan.incomplete) return FileFailure(kMsgCannotOpen, scan.missingName, ENOENT);
    if (!scan.wrongSize.empty()) {
        const auto first = static_cast<std::size_t>(scan.wrongSize.front() - 1);
        return Status::Failed(DamagedPieceMessage(scan.names[first]));
    }
    for (std::size_t i = 0; i < scan.names.size(); ++i) {
        plan_.pieces.push_back({scan.names[i], scan.sizes[i]});
    }
    return {};
}

}  // namespace cleavix
