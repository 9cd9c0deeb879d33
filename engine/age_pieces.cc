/*
 * Works out which sealed chunks start in each piece, then has a crew of threads read, hash, open
 * and write them at their own offsets in the joined file. Run queues one Move per piece; MoveInto
 * reads and hashes, OpenHeld opens and writes whole chunks, and ReadLacking fetches a tail that
 * lies in later pieces. Threads use pieces_ without a lock, as each writes only its own Piece and
 * reads of the others just the name and place set by the constructor. Failures and damage are
 * gathered once the crew has finished.
 */
#include "age_pieces.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "age/chunk.h"
#include "age/format.h"
#include "engine/messages.h"
#include "read_up_to.h"

namespace cleavix {
namespace {

// Opening chunks costs more processor time than reading and hashing them,
// so more threads pay than for plain pieces.
constexpr int kMostThreads = 6;

// A write this short holds the system's lock on the joined file so briefly
// that waiting in turn for ours would cost more than it saves.
constexpr std::size_t kShortWrite = 64 * 1024;

// Reads exactly `want` bytes into `into` (fewer only where the file ends).
ReadResult ReadFully(ReadableFile& in, std::uint64_t at, std::uint8_t* into, std::uint64_t want) {
    return ReadUpTo(in, static_cast<std::int64_t>(at), reinterpret_cast<char*>(into),
                    static_cast<std::int64_t>(want));
}

// The first chunk that starts at `offset` of the stored stream or after.
std::uint64_t FirstChunkFrom(const age::StreamLayout& layout, std::uint64_t plainSize,
                             std::uint64_t offset) {
    const std::uint64_t chunks = age::StreamLayout::ChunkCount(plainSize);
    if (offset <= layout.headSize()) return 0;
    // With a head of 200 bytes and age's sealed chunks of 65552, chunk 1 starts at 65752. Offset
    // 1000 lies in chunk 0, which starts earlier, so the answer is 1; offset 65752 gives 1 as
    // well.
    std::uint64_t chunk = layout.ChunkOfSealedOffset(offset);
    if (chunk >= chunks) return chunks;
    if (layout.Chunk(chunk, plainSize).sealedBegin < offset) ++chunk;
    return chunk;
}

}  // namespace

ChunkSpan ChunksStartingIn(const age::StreamLayout& layout, std::uint64_t plainSize,
                           std::uint64_t begin, std::uint64_t end) {
    // Both ends go through the same rounding, so pieces that meet at an offset get spans that meet
    // too, and no chunk falls to two pieces or to none.
    const std::uint64_t first = FirstChunkFrom(layout, plainSize, begin);
    return {first, std::max(first, FirstChunkFrom(layout, plainSize, end))};
}

AgePieces::AgePieces(const AgePiecesSetup& setup, const std::vector<PlannedPiece>& pieces)
    : setup_(setup), layout_(setup.age.headSize) {
    // With no room for even one chunk, OpenHeld could never find a whole one.
    setup_.bufferChunks = std::max<std::size_t>(setup_.bufferChunks, 1);
    pieces_.resize(pieces.size());
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        pieces_[i].name = pieces[i].name;
        pieces_[i].begin = offset;
        pieces_[i].size = static_cast<std::uint64_t>(pieces[i].size);
        offset += pieces_[i].size;
    }
    // A stream of a length no age file has: cut inside a chunk's tag.
    const std::optional<std::uint64_t> plain = layout_.PlainSize(offset);
    if (!plain) {
        if (!pieces_.empty()) {
            pieces_.back().damage = std::make_unique<PieceFailure>(
                PieceFailure{AgeDamageMessage(pieces_.back().name, false), {}, 0});
        }
        // chunks_ stays 0, which makes fits() false and Run return at once.
        return;
    }
    plainSize_ = *plain;
    chunks_ = age::StreamLayout::ChunkCount(plainSize_);
}

const PieceFailure* AgePieces::Run() {
    if (chunks_ == 0) return nullptr;  // no stream to open: damage() tells
    const std::size_t sealed = setup_.bufferChunks * age::kChunkSealedSize;
    const std::size_t plain = setup_.bufferChunks * age::kChunkPlainSize;
    bool whole = true;
    {
        // Each buffer holds both halves that Move splits it into. pieces_ must not be resized
        // while the crew runs, since its threads hold references into it.
        PieceCrew crew(CrewThreadCount(kMostThreads), sealed + plain);
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const bool queued =
                crew.Add([this, i](char* buffer, std::size_t) { return Move(i, buffer); },
                         static_cast<std::int64_t>(pieces_[i].size));
            if (!queued) break;
        }
        whole = crew.Finish();
    }
    joinedPieces_ = 0;
    joinedBytes_ = 0;
    // The walk stops at the first failed piece in order, whichever thread failed first. With
    // pieces of 100, 100 and 50 bytes and a failure in the third, the counts end at 2 and 200.
    for (Piece& piece : pieces_) {
        if (!whole && piece.failure) return piece.failure.get();
        ++joinedPieces_;
        joinedBytes_ += static_cast<std::int64_t>(piece.size);
    }
    return nullptr;
}

const PieceFailure* AgePieces::damage() const {
    for (const Piece& piece : pieces_) {
        if (piece.damage) return piece.damage.get();
    }
    return nullptr;
}

std::vector<Sha256Digest> AgePieces::Digests() const {
    std::vector<Sha256Digest> digests;
    digests.reserve(pieces_.size());
    for (const Piece& piece : pieces_) digests.push_back(piece.digest);
    return digests;
}

bool AgePieces::Move(std::size_t index, char* buffer) {
    Piece& piece = pieces_[index];
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer);
    Buffers buffers{bytes, bytes + setup_.bufferChunks * age::kChunkSealedSize};
    PieceFailure failure;
    if (MoveInto(piece, index, buffers, failure)) return true;
    piece.failure = std::make_unique<PieceFailure>(std::move(failure));
    return false;
}

bool AgePieces::MoveInto(Piece& piece, std::size_t index, Buffers& buffers, PieceFailure& failure) {
    if (setup_.cancelled.load(std::memory_order_relaxed)) return false;
    OpenResult<ReadableFile> opened = setup_.files.OpenExisting(setup_.folder + piece.name);
    if (!opened.ok()) {
        failure = {kMsgCannotOpen, piece.name, opened.error};
        return false;
    }
    ReadableFile& in = *opened.file;
    const std::size_t capacity = setup_.bufferChunks * age::kChunkSealedSize;
    const std::uint64_t end = piece.begin + piece.size;
    const ChunkSpan mine = ChunksStartingIn(layout_, plainSize_, piece.begin, end);
    std::uint64_t next = mine.first;
    // With a head of 200 bytes, a piece at [100000, 200000) owns chunks 2 and 3, which start at
    // 131304 and 196856. Its first 31304 bytes are only hashed, chunk 2 is opened from the piece
    // itself, and chunk 3 has 3144 bytes here and needs the rest from later pieces. Where no chunk
    // starts in the piece, firstStart is its end and all of it is only hashed.
    const std::uint64_t firstStart =
        mine.first < mine.end ? layout_.Chunk(mine.first, plainSize_).sealedBegin : end;
    Sha256 sha;
    std::uint64_t at = piece.begin;
    buffers.held = 0;
    // Before the first chunk that starts here: the head, or the end of a
    // chunk that the piece before opens. Hashed, and read again by that
    // piece's thread.
    while (at < end) {
        const bool before = at < firstStart;
        if (!before) {
            if (buffers.held == 0) buffers.start = at;
        }
        // Bytes before firstStart are not kept, so each read may overwrite the last; chunk bytes
        // go after what is held.
        std::uint8_t* into = before ? buffers.sealed : buffers.sealed + buffers.held;
        const std::uint64_t room = before ? capacity : capacity - buffers.held;
        const std::uint64_t want = std::min(room, (before ? firstStart : end) - at);
        const ReadResult read = ReadFully(in, at - piece.begin, into, want);
        if (!read.ok()) {
            failure = {kMsgReadError, piece.name, read.error};
            return false;
        }
        const auto count = static_cast<std::uint64_t>(read.count);
        sha.Update(reinterpret_cast<const char*>(into), count);
        // Only this loop hashes and counts, so bytes that ReadLacking fetches are not counted
        // twice.
        setup_.bytesJoined.fetch_add(read.count, std::memory_order_relaxed);
        at += count;
        // Shorter than when it was looked at: changed since.
        if (count < want) {
            // Without this return, a read of 0 bytes would leave `at` in place and the loop would
            // not end.
            failure = {DamagedPieceMessage(piece.name), {}, 0};
            return false;
        }
        if (before) continue;
        buffers.held += count;
        // On success this leaves less than one sealed chunk in the buffer, so the next round has
        // room to read.
        if (!OpenHeld(piece, buffers, next, failure)) return false;
        if (setup_.cancelled.load(std::memory_order_relaxed)) return false;
    }
    const IoStatus closed = in.Close();
    if (!closed.ok()) {
        failure = {kMsgCannotClose, piece.name, closed.error};
        return false;
    }
    piece.digest = sha.Final();
    // A digest that could not be computed proves nothing of the bytes.
    if (!sha.ok()) {
        failure = {kMsgReadError, piece.name, ENOMEM};
        return false;
    }
    // The chunk that starts here last runs on into the pieces after.
    if (buffers.held > 0 && !piece.damage && next < chunks_) {
        const age::ChunkPlace place = layout_.Chunk(next, plainSize_);
        if (!ReadLacking(index, buffers, place.sealedBegin + place.sealedSize, failure))
            return false;
        if (!OpenHeld(piece, buffers, next, failure)) return false;
    }
    return true;
}

bool AgePieces::OpenHeld(Piece& piece, Buffers& buffers, std::uint64_t& next,
                         PieceFailure& failure) {
    std::size_t used = 0;
    std::size_t plainHeld = 0;
    std::uint64_t plainStart = 0;
    while (next < chunks_ && !piece.damage) {
        const age::ChunkPlace place = layout_.Chunk(next, plainSize_);
        if (used + place.sealedSize > buffers.held) break;
        if (plainHeld == 0) plainStart = place.plainBegin;
        // age puts the chunk number and the last-chunk mark into the nonce, so a chunk out of
        // order or a stream cut at a chunk boundary fails here.
        const bool opened = age::OpenChunk(setup_.age.key, next, place.last,
                                           {buffers.sealed + used, place.sealedSize},
                                           {buffers.plain + plainHeld, place.plainSize});
        if (!opened) {
            piece.damage = std::make_unique<PieceFailure>(
                PieceFailure{AgeDamageMessage(piece.name, false), {}, 0});
            break;
        }
        used += place.sealedSize;
        plainHeld += place.plainSize;
        ++next;
    }
    // Chunks opened before a damaged one in this batch are still written. They follow each other
    // in the plaintext, so one write at plainStart covers them.
    if (plainHeld > 0) {
        const auto* data = reinterpret_cast<const char*>(buffers.plain);
        const auto offset = static_cast<std::int64_t>(plainStart);
        const auto size = static_cast<std::int64_t>(plainHeld);
        IoStatus written;
        // A full age chunk carries 64 KiB of plaintext, so only a shorter last chunk on its own
        // skips the lock.
        if (plainHeld < kShortWrite) {
            written = setup_.joined.WriteAt(offset, data, size);
        } else {
            std::lock_guard lock(writing_);
            written = setup_.joined.WriteAt(offset, data, size);
        }
        if (!written.ok()) {
            failure = {kMsgWriteError, setup_.joinedName, written.error};
            failure.write = true;
            return false;
        }
    }
    // After a chunk that does not open, the piece is only hashed.
    if (piece.damage) {
        buffers.held = 0;
        return true;
    }
    // When no whole chunk was held, `used` is 0 and source and target coincide, which memmove
    // allows.
    std::memmove(buffers.sealed, buffers.sealed + used, buffers.held - used);
    buffers.start += used;
    buffers.held -= used;
    return true;
}

bool AgePieces::ReadLacking(std::size_t index, Buffers& buffers, std::uint64_t upTo,
                            PieceFailure& failure) {
    std::uint64_t at = buffers.start + buffers.held;
    // `at` begins at the end of piece `index` and then meets the start of each later one. If 62408
    // bytes are lacking and the next piece has 50000, the one after it gives 12408.
    for (std::size_t j = index + 1; j < pieces_.size() && at < upTo; ++j) {
        const Piece& after = pieces_[j];
        const std::uint64_t want = std::min(upTo, after.begin + after.size) - at;
        OpenResult<ReadableFile> opened = setup_.files.OpenExisting(setup_.folder + after.name);
        if (!opened.ok()) {
            failure = {kMsgCannotOpen, after.name, opened.error};
            return false;
        }
        const ReadResult read =
            ReadFully(*opened.file, at - after.begin, buffers.sealed + buffers.held, want);
        if (!read.ok()) {
            failure = {kMsgReadError, after.name, read.error};
            return false;
        }
        if (static_cast<std::uint64_t>(read.count) < want) {
            failure = {DamagedPieceMessage(after.name), {}, 0};
            return false;
        }
        const IoStatus closed = opened.file->Close();
        if (!closed.ok()) {
            failure = {kMsgCannotClose, after.name, closed.error};
            return false;
        }
        buffers.held += want;
        at += want;
    }
    return true;
}

}  // namespace cleavix
