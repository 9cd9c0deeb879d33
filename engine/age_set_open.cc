#include "age_set_open.h"

#include "age/format.h"
#include "age/head.h"
#include "engine/messages.h"
#include "engine/piece_names.h"
#include "engine/sha256.h"
#include "engine_files.h"
#include "read_up_to.h"

namespace cleavix {
namespace {

// The first piece's name: planned, or on media without a checksum file the
// first the set file's names give.
std::string FirstPiece(const JoinPlan& plan) {
    if (!plan.pieces.empty()) return plan.pieces.front().name;
    if (plan.mediaNames) return plan.mediaNames->name();
    return {};
}

struct StreamStart {
    std::string bytes;
    // A read that failed: the piece, and the errno.
    std::string piece;
    int error = 0;
};

// Up to `want` bytes of the stored stream from its start, across as many
// pieces as that takes; fewer where the pieces end or cannot be opened.
StreamStart ReadStreamStart(FileSystem& files, const JoinPlan& plan, std::size_t want) {
    StreamStart read;
    std::string& start = read.bytes;
    std::vector<std::string> names;
    for (const PlannedPiece& piece : plan.pieces) names.push_back(piece.name);
    // On media without a checksum file the names come from the set file;
    // as many as the head can take, from the medium that is in.
    if (names.empty() && plan.mediaNames) {
        PieceSequence sequence = *plan.mediaNames;
        for (std::size_t i = 0; i < want; ++i, sequence.Advance()) names.push_back(sequence.name());
    }
    for (const std::string& name : names) {
        OpenResult<ReadableFile> opened = files.OpenExisting(plan.piecesFolder + name);
        if (!opened.ok()) break;
        const std::size_t before = start.size();
        start.resize(want);
        const ReadResult got = ReadUpTo(*opened.file, 0, start.data() + before,
                                        static_cast<std::int64_t>(want - before));
        if (!got.ok()) {
            read.piece = name;
            read.error = got.error;
        }
        const std::size_t held = before + static_cast<std::size_t>(got.count);
        start.resize(held);
        (void)opened.file->Close();  // read only; what was read is all that counts
        if (read.error != 0 || held == want || held == before) break;
    }
    return read;
}

// With a checksum file: the first piece among those that hold the first
// `size` bytes of the stream whose digest differs from its own, or none.
std::optional<std::string> HeadPieceDiffering(FileSystem& files, const JoinPlan& plan,
                                              std::int64_t size) {
    if (!plan.sums) return std::nullopt;
    std::int64_t covered = 0;
    std::vector<char> buffer(64 * 1024);
    for (std::size_t i = 0; i < plan.pieces.size() && covered < size; ++i) {
        const std::string& name = plan.pieces[i].name;
        if (i >= plan.sums->pieces.size()) break;
        OpenResult<ReadableFile> opened = files.OpenExisting(plan.piecesFolder + name);
        if (!opened.ok()) return name;
        Sha256 sha;
        for (;;) {
            const ReadResult read =
                opened.file->Read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
            if (!read.ok()) return name;
            if (read.count == 0) break;
            sha.Update(buffer.data(), static_cast<std::size_t>(read.count));
        }
        (void)opened.file->Close();  // read only; the digest is what counts
        if (sha.Final() != plan.sums->pieces[i].digest || !sha.ok()) return name;
        covered += plan.pieces[i].size;
    }
    return std::nullopt;
}

}  // namespace

Status StartsAsAge(FileSystem& files, const JoinPlan& plan, bool& age) {
    const StreamStart start = ReadStreamStart(files, plan, kAgeVersionLine.size());
    if (start.error != 0) return FileFailure(kMsgReadError, start.piece, start.error);
    age = start.bytes == kAgeVersionLine;
    return {};
}

std::string AgePlainName(const JoinPlan& plan) {
    return AgePlainNameOf(plan.record.fileName,
                          plan.sums ? plan.sums->agePlainName : std::optional<std::string>{});
}

AgeHeadOpening OpenAgeHead(FileSystem& files, const JoinPlan& plan, std::string_view password) {
    AgeHeadOpening opening;
    const StreamStart start = ReadStreamStart(files, plan, age::kHeadReadSize);
    if (start.error != 0) {
        opening.verdict = AgeHeadVerdict::kReadFailed;
        opening.piece = start.piece;
        opening.error = start.error;
        return opening;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(start.bytes.data());
    const age::OpenedHead head = age::OpenHead({bytes, start.bytes.size()}, password);
    opening.piece = FirstPiece(plan);
    switch (head.status) {
        case age::HeadStatus::kOk:
            opening.verdict = AgeHeadVerdict::kOpened;
            opening.set.emplace();
            opening.set->key = head.key;
            opening.set->headSize = head.size;
            return opening;
        case age::HeadStatus::kWrongPassphrase: {
            const std::optional<std::string> differs =
                HeadPieceDiffering(files, plan, static_cast<std::int64_t>(age::kHeadReadSize));
            opening.verdict = differs ? AgeHeadVerdict::kDamaged : AgeHeadVerdict::kWrongPassword;
            if (differs) opening.piece = *differs;
            return opening;
        }
        case age::HeadStatus::kCannotCompute:
            opening.verdict = AgeHeadVerdict::kCannotCompute;
            return opening;
        case age::HeadStatus::kTruncated:
        case age::HeadStatus::kMalformed:
        case age::HeadStatus::kNotPassphrase:
        case age::HeadStatus::kWorkFactorTooHigh:
        case age::HeadStatus::kMacMismatch:
            break;
    }
    opening.verdict = AgeHeadVerdict::kDamaged;
    return opening;
}

Status OpenAgeSet(EngineContext& ctx, const JoinPlan& plan, std::optional<AgeSet>& opened,
                  bool* damaged) {
    if (damaged != nullptr) *damaged = false;
    const std::string& password = ctx.request.keyText;
    if (password.empty()) return Status::Failed(kMsgAgePasswordNeeded);
    AgeHeadOpening opening = OpenAgeHead(ctx.files, plan, password);
    switch (opening.verdict) {
        case AgeHeadVerdict::kOpened:
            opened = std::move(opening.set);
            return {};
        case AgeHeadVerdict::kWrongPassword:
            return Status::Failed(kMsgWrongPassword);
        case AgeHeadVerdict::kCannotCompute:
            return Status::Failed(kMsgCannotCheckPassword);
        case AgeHeadVerdict::kReadFailed:
            return FileFailure(kMsgReadError, opening.piece, opening.error);
        case AgeHeadVerdict::kDamaged:
            break;
    }
    if (damaged != nullptr) *damaged = true;
    return Status::Failed(DamagedPieceMessage(opening.piece));
}

}  // namespace cleavix
