#include "split_names.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "batch_file.h"
#include "common/translation.h"
#include "engine/messages.h"
#include "engine/piece_layout.h"
#include "engine/recovery.h"
#include "engine/set_file.h"
#include "engine_files.h"

namespace cleavix {
namespace {

// The number of a numbered piece name ("data" and a decimal number without
// leading zeros), or 0 for any other name.
std::int64_t NumberedPieceNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "data";
    if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
    const std::string_view digits = name.substr(kPrefix.size());
    if (digits.empty() || digits[0] == '0' || digits.size() > 18) return 0;
    std::int64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// A volume or the index under a piece's name would be taken for it.
bool IsRecoveryName(const SplitJob& job, const std::string& name) {
    return job.recovery.volumes > 0 &&
           (name == kRecoveryIndexName || (name.rfind("info.vol", 0) == 0 && name.size() > 5 &&
                                           name.compare(name.size() - 5, 5, ".par2") == 0));
}

// The names of the set files the split may write.
std::vector<std::string> SetFileNames(const SplitJob& job) {
    std::vector<std::string> names = {kSetFileName, kChecksumFileName};
    if (BatchMayBeOffered(job.request, job.ctx.settings)) names.push_back(kBatchFileName);
    const std::int64_t volumes = job.recovery.volumes;
    if (volumes > 0) {
        for (std::int64_t e = 0; e < volumes; ++e) names.push_back(RecoveryVolumeName(e, volumes));
        names.push_back(kRecoveryIndexName);
    }
    return names;
}

// A file under one of its set's own names (split into another folder)
// could never be joined back: the join would have to write over a file of
// the set, and deleting the set would take it.
bool SourceNamedAsSetFile(const SplitJob& job, const std::vector<std::string>& setFiles) {
    const std::string& joined = job.request.targetName;
    if (std::find(setFiles.begin(), setFiles.end(), joined) != setFiles.end()) return true;
    const std::int64_t number = NumberedPieceNumber(joined);
    return job.request.numberedNames && number >= 1 && number <= job.needed;
}

// The folder's names, or where it cannot be listed, each name looked up.
class FolderNames {
  public:
    explicit FolderNames(const SplitJob& job) : job_(job) {
        listed_ = job.ctx.files.ListFolder(job.folder, &listing_).ok();
        present_.insert(listing_.begin(), listing_.end());
    }
    bool listed() const { return listed_; }
    const std::vector<std::string>& listing() const { return listing_; }
    bool Taken(const std::string& name) const {
        return listed_ ? present_.count(name) != 0
                       : job_.ctx.files.Lstat(job_.folder + name).exists();
    }

  private:
    const SplitJob& job_;
    std::vector<std::string> listing_;
    bool listed_ = false;
    std::unordered_set<std::string> present_;
};

// A refusal for want of names, with what the seed allows: the user can
// pick a larger piece size rather than guess another seed.
Status NamesRunOut(const SplitJob& job, std::string refusal, std::int64_t usable) {
    refusal += '\n';
    refusal += FillNumbers(kMsgScrambledLimitPattern, {usable});
    const std::int64_t smallest = PieceLayout::SmallestPieceSizeFor(job.source.start.size, usable);
    if (smallest > 0) {
        refusal += '\n';
        refusal += FillNumbers(kMsgScrambledPieceSizePattern, {(smallest + 999) / 1000});
    }
    return Status::Failed(std::move(refusal));
}

// Every piece name the split looks at before the first piece: each must be
// free, and a scrambled one may be no set file's.
Status CheckPieceNamesFree(const SplitJob& job, const FolderNames& folder,
                           std::int64_t onThisDisk) {
    const JobRequest& request = job.request;
    if (request.numberedNames && folder.listed()) {
        // No numbered name can be a set file's; the folder's names are
        // looked at rather than every piece's name tried.
        for (const std::string& name : folder.listing()) {
            const std::int64_t number = NumberedPieceNumber(name);
            if (number >= 1 && number <= onThisDisk)
                return job.Fail(kMsgCannotCreate, name, EEXIST);
        }
        return {};
    }
    PieceSequence names = job.FirstNames();
    for (std::int64_t n = 1; n <= job.needed; ++n, names.Advance()) {
        // A piece under a set file's name would be taken for that file
        // (or, named auto.bat, run as one).
        if (!request.numberedNames &&
            (IsSetFileName(names.name()) || IsRecoveryName(job, names.name()))) {
            return NamesRunOut(job, kMsgCannotCreate, n - 1);
        }
        if (names.name() == request.targetName)
            return job.Fail(kMsgCannotCreate, request.targetName, EEXIST);
        if (n <= onThisDisk && folder.Taken(names.name()))
            return job.Fail(kMsgCannotCreate, names.name(), EEXIST);
        if (request.numberedNames && n >= onThisDisk) break;
    }
    return {};
}

}  // namespace

bool IsSetFileName(const std::string& name) {
    return name == kSetFileName || name == kBatchFileName || name == kChecksumFileName;
}

Status PlanPieceNames(SplitJob& job) {
    const JobRequest& request = job.request;
    if (request.pieceSize < 0) return job.Fail(kMsgCannotCreate);
    job.floppy = request.destination == Destination::kFloppyRoot;
    job.folder = SplitOutputFolder(job.ctx);
    // From a pipe only the first piece is known to be needed; each later
    // name is met as its piece is created, before a byte goes into it.
    job.needed = request.pieceSize == 0 || job.source.streaming
                     ? 1
                     : PieceLayout(request.pieceSize, job.source.start.size).count();
    job.names = job.FirstNames();
    if (request.numberedNames) {
        job.usableNames = std::numeric_limits<std::int64_t>::max();
        return {};
    }
    // Sets travel on FAT and exFAT media and go to copies on Windows: a
    // name they would refuse fails here rather than part-way through.
    const ScrambledReach reach = ReachOfScrambledNames(request.nameSeed);
    job.usableNames = reach.usable;
    if (job.needed <= reach.usable) return {};
    return NamesRunOut(job, reach.unfit ? UnfitPieceNameMessage(*reach.unfit) : kMsgCannotCreate,
                       reach.usable);
}

// A later piece or a set file found taken would fail the split after the
// pieces before it were written. On the floppy root only the disk in the
// drive can be looked at: the first piece, and the set files when they go
// onto the same disk; each later disk is met as its piece is created.
Status CheckNamesFree(const SplitJob& job) {
    const std::vector<std::string> setFiles = SetFileNames(job);
    if (SourceNamedAsSetFile(job, setFiles))
        return job.Fail(kMsgCannotCreate, job.request.targetName, EEXIST);
    const FolderNames folder(job);
    const std::int64_t onThisDisk = job.floppy ? 1 : job.needed;
    if (onThisDisk == job.needed) {
        for (const std::string& name : setFiles) {
            if (folder.Taken(name)) return job.Fail(kMsgCannotCreate, name, EEXIST);
        }
    }
    return CheckPieceNamesFree(job, folder, onThisDisk);
}

}  // namespace cleavix
