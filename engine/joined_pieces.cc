#include "joined_pieces.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "engine/messages.h"
#include "read_up_to.h"

namespace cleavix {
namespace {

// The joined file takes one write at a time: a few threads reading and
// hashing keep it busy, more only wait (measured fastest with four).
constexpr int kMostThreads = 4;

// A write this short holds the system's lock on the joined file so briefly
// that waiting in turn for ours would cost more than it saves.
constexpr std::int64_t kShortWrite = 64 * 1024;

}  // namespace

JoinedPieces::JoinedPieces(const JoinedPiecesSetup& setup)
    : setup_(setup), crew_(CrewThreadCount(kMostThreads), setup.bufferSize) {}

bool JoinedPieces::Add(std::string name, std::int64_t offset, std::int64_t size) {
    Piece& piece = pieces_.emplace_back();
    piece.name = std::move(name);
    piece.offset = offset;
    piece.size = size;
    const auto buffer = static_cast<std::int64_t>(setup_.bufferSize);
    if (size < buffer && !run_.empty() && runBytes_ + size <= buffer) {
        run_.push_back(&piece);
        runBytes_ += size;
        return true;
    }
    if (!HandRun()) {
        pieces_.pop_back();
        return false;
    }
    if (size < buffer) {
        run_.push_back(&piece);
        runBytes_ = size;
        return true;
    }
    const bool queued = crew_.Add(
        [this, &piece](char* buffer, std::size_t bufferSize) {
            return Append(piece, buffer, bufferSize);
        },
        size);
    if (!queued) pieces_.pop_back();
    return queued;
}

bool JoinedPieces::HandRun() {
    if (run_.empty()) return true;
    std::vector<Piece*> run = std::move(run_);
    run_.clear();
    return crew_.Add([this, run](char* buffer, std::size_t) { return AppendRun(run, buffer); },
                     runBytes_);
}

bool JoinedPieces::AppendRun(const std::vector<Piece*>& run, char* buffer) {
    const std::int64_t start = run.front()->offset;
    std::int64_t held = 0;  // bytes in the buffer, for the joined file at `start`
    Piece* failed = nullptr;
    std::int64_t failedBytes = 0;  // of the failed piece, in the buffer
    for (Piece* piece : run) {
        // The joined file goes, so what is held need not be written.
        if (setup_.cancelled.load(std::memory_order_relaxed)) return false;
        PieceFailure failure;
        OpenResult<ReadableFile> opened = setup_.files.OpenExisting(setup_.folder + piece->name);
        if (!opened.ok()) {
            failure = {kMsgCannotOpen, piece->name, opened.error};
            failed = piece;
            failedBytes = 0;
            piece->failure = std::make_unique<PieceFailure>(std::move(failure));
            break;
        }
        // All of a small piece; fewer bytes only where it ended early.
        const ReadResult read = ReadUpTo(*opened.file, 0, buffer + held, piece->size);
        char* const bytes = buffer + held;
        held += read.count;
        failedBytes = read.count;
        failed = piece;
        // Hashed as stored and written deciphered, even the part of a piece
        // that fails: a copy that stopped there would have written it so.
        std::optional<Sha256> sha;
        if (setup_.digests) sha.emplace().Update(bytes, static_cast<std::size_t>(read.count));
        const Sha256Digest digest = sha ? sha->Final() : Sha256Digest{};
        if (setup_.cipher) setup_.cipher->DecryptAt(piece->offset, bytes, read.count);
        if (!read.ok()) {
            failure = {kMsgReadError, piece->name, read.error};
            piece->failure = std::make_unique<PieceFailure>(std::move(failure));
            break;
        }
        // Shorter than when it was looked at: changed since.
        if (read.count != piece->size) {
            failure = {DamagedPieceMessage(piece->name), {}, 0};
            piece->failure = std::make_unique<PieceFailure>(std::move(failure));
            break;
        }
        // A digest that could not be computed proves nothing of the bytes.
        if (sha && !sha->ok()) {
            failure = {kMsgReadError, piece->name, ENOMEM};
            piece->failure = std::make_unique<PieceFailure>(std::move(failure));
            break;
        }
        const IoStatus closed = opened.file->Close();
        if (!closed.ok()) {
            failure = {kMsgCannotClose, piece->name, closed.error};
            piece->failure = std::make_unique<PieceFailure>(std::move(failure));
            break;
        }
        piece->digest = digest;
        failed = nullptr;
    }
    // What came before a failure is written all the same, as a copy of
    // one piece after another would have written it.
    const IoStatus written = setup_.joined.WriteAt(start, buffer, held);
    if (!written.ok()) {
        Piece& first = *run.front();
        first.failure = std::make_unique<PieceFailure>(
            PieceFailure{kMsgWriteError, setup_.joinedName, written.error});
        first.failure->write = true;
        return false;
    }
    setup_.bytesJoined.fetch_add(held, std::memory_order_relaxed);
    for (Piece* piece : run) {
        if (piece == failed) {
            piece->written = failedBytes;
            return false;
        }
        piece->written = piece->size;
    }
    return true;
}

bool JoinedPieces::Append(Piece& piece, char* buffer, std::size_t bufferSize) {
    PieceFailure failure;
    if (AppendInto(piece, buffer, bufferSize, failure)) return true;
    piece.failure = std::make_unique<PieceFailure>(std::move(failure));
    return false;
}

bool JoinedPieces::AppendInto(Piece& piece, char* buffer, std::size_t bufferSize,
                              PieceFailure& failure) {
    if (setup_.cancelled.load(std::memory_order_relaxed)) return false;
    OpenResult<ReadableFile> opened = setup_.files.OpenExisting(setup_.folder + piece.name);
    if (!opened.ok()) {
        failure = {kMsgCannotOpen, piece.name, opened.error};
        return false;
    }
    ReadableFile& in = *opened.file;
    // Straight from the system into the buffer where the file allows it.
    const bool readsAt = in.CanReadAt();
    std::optional<Sha256> sha;
    if (setup_.digests) sha.emplace();
    while (piece.written < piece.size) {
        const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(bufferSize),
                                                         piece.size - piece.written);
        const ReadResult read =
            readsAt ? in.ReadAt(piece.written, buffer, want) : in.Read(buffer, want);
        if (!read.ok()) {
            failure = {kMsgReadError, piece.name, read.error};
            return false;
        }
        // Shorter than when it was looked at: changed since.
        if (read.count == 0) break;
        if (sha) sha->Update(buffer, static_cast<std::size_t>(read.count));
        if (setup_.cipher) {
            setup_.cipher->DecryptAt(piece.offset + piece.written, buffer, read.count);
        }
        IoStatus written;
        if (read.count < kShortWrite) {
            written = setup_.joined.WriteAt(piece.offset + piece.written, buffer, read.count);
        } else {
            std::lock_guard lock(writing_);
            written = setup_.joined.WriteAt(piece.offset + piece.written, buffer, read.count);
        }
        if (!written.ok()) {
            failure = {kMsgWriteError, setup_.joinedName, written.error};
            failure.write = true;
            return false;
        }
        setup_.bytesJoined.fetch_add(read.count, std::memory_order_relaxed);
        piece.written += read.count;
    }
    if (piece.written != piece.size) {
        failure = {DamagedPieceMessage(piece.name), {}, 0};
        return false;
    }
    const IoStatus closed = in.Close();
    if (!closed.ok()) {
        failure = {kMsgCannotClose, piece.name, closed.error};
        return false;
    }
    if (!sha) return true;
    piece.digest = sha->Final();
    // A digest that could not be computed proves nothing of the bytes.
    if (!sha->ok()) {
        failure = {kMsgReadError, piece.name, ENOMEM};
        return false;
    }
    return true;
}

const PieceFailure* JoinedPieces::Finish() {
    const bool handed = HandRun();
    const bool whole = crew_.Finish() && handed;
    joinedPieces_ = 0;
    joinedBytes_ = 0;
    for (Piece& piece : pieces_) {
        joinedBytes_ = piece.offset + piece.written;
        if (!whole && piece.failure) return piece.failure.get();
        ++joinedPieces_;
    }
    return nullptr;
}

std::vector<Sha256Digest> JoinedPieces::Digests() const {
    std::vector<Sha256Digest> digests;
    digests.reserve(pieces_.size());
    for (const Piece& piece : pieces_) digests.push_back(piece.digest);
    return digests;
}

}  // namespace cleavix
