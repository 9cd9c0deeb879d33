#include "age_verify.h"

#include <memory>

#include "age_set_open.h"
#include "age_stream_opener.h"

namespace cleavix {
namespace {

std::int64_t NumberOf(const std::vector<PlannedPiece>& pieces, const std::string& name) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].name == name) return static_cast<std::int64_t>(i) + 1;
    }
    return 1;
}

// Every piece through the opener; the piece where the first chunk that does
// not open starts, or none. A piece that cannot be read is the survey's to
// tell, and ends the reading.
std::optional<std::string> FirstDamagedChunk(FileSystem& files, const std::string& folder,
                                             const std::vector<PlannedPiece>& pieces,
                                             const AgeSet& set) {
    AgeStreamOpener opener(set.key, set.headSize, /*toStream=*/true,
                           [](const char*, std::int64_t) -> Status { return {}; });
    constexpr std::size_t kBlock = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[kBlock]);
    for (const PlannedPiece& piece : pieces) {
        OpenResult<ReadableFile> opened = files.OpenExisting(folder + piece.name);
        if (!opened.ok()) return std::nullopt;
        for (;;) {
            const ReadResult read = opened.file->Read(buffer.get(), kBlock);
            if (!read.ok()) return std::nullopt;
            if (read.count == 0) break;
            if (!opener.Feed(buffer.get(), read.count, piece.name).ok()) {
                return opener.damagedPiece();
            }
        }
        (void)opened.file->Close();  // read only
    }
    if (!opener.Finish().ok()) return opener.damagedPiece();
    return std::nullopt;
}

}  // namespace

AgeStreamCheck CheckAgeStream(FileSystem& files, const std::string& folder,
                              const std::vector<PlannedPiece>& pieces,
                              const std::optional<ChecksumRecord>& sums,
                              const std::optional<std::string>& password, bool openChunks) {
    AgeStreamCheck check;
    JoinPlan plan;
    plan.pieces = pieces;
    plan.piecesFolder = folder;
    plan.sums = sums;
    bool age = false;
    // A piece that cannot be read is told by the look at the pieces.
    if (!StartsAsAge(files, plan, age).ok() || !age) return check;
    check.age = true;
    if (!password || password->empty()) return check;
    const AgeHeadOpening head = OpenAgeHead(files, plan, *password);
    switch (head.verdict) {
        case AgeHeadVerdict::kOpened:
            check.password = PasswordState::kMatches;
            break;
        case AgeHeadVerdict::kWrongPassword:
            check.password = PasswordState::kWrong;
            return check;
        case AgeHeadVerdict::kCannotCompute:
            check.password = PasswordState::kCannotCompute;
            return check;
        case AgeHeadVerdict::kReadFailed:
            return check;
        case AgeHeadVerdict::kDamaged:
            check.damage =
                PieceProblem{NumberOf(pieces, head.piece), head.piece, PieceFault::kAgeDamaged};
            return check;
    }
    if (!openChunks) return check;
    const std::optional<std::string> damaged = FirstDamagedChunk(files, folder, pieces, *head.set);
    if (damaged) {
        check.damage = PieceProblem{NumberOf(pieces, *damaged), *damaged, PieceFault::kAgeDamaged};
    }
    return check;
}

}  // namespace cleavix
