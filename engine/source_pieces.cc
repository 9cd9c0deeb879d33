#include "source_pieces.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "block_relay.h"
#include "engine/messages.h"

namespace cleavix {
namespace {

// With recovery volumes every byte is hashed twice more and multiplied into
// the volumes, work for every processor.
constexpr int kMostRecoveryThreads = 16;
// Pieces that go into the recovery volumes side by side on one thread:
// as many as the MD5 kernel hashes at once, and at least eight, whose
// blocks at one offset share each part of the volumes' slices while it is
// in the cache.
std::size_t MostSideBySide() {
    switch (BestMd5Kernel()) {
        case Md5Kernel::kAvx512:
            return 16;
        case Md5Kernel::kAvx2:
        case Md5Kernel::kScalar:
            break;
    }
    return 8;
}
constexpr std::size_t kLeastShare = 16 * 1024;
// Blocks of a piece alone on its thread in flight between that thread
// and the one beside it, the thread's own buffer among them.
constexpr std::size_t kRelayBlocks = 4;

int CrewThreads(const SourcePiecesSetup& setup) {
    return CrewThreadCount(setup.recovery != nullptr ? kMostRecoveryThreads
                                                     : kMostSourcePieceThreads);
}

}  // namespace

struct SourcePieces::Slot {
    Piece* piece = nullptr;
    std::optional<Sha256> sha;
    PieceFailure failure;
    bool active = false;
    // Closed, its slice checksums to be taken once its last block is in
    // the group's lanes.
    bool sliceDue = false;
};

SourcePieces::SourcePieces(const SourcePiecesSetup& setup)
    : setup_(setup), crew_(CrewThreads(setup), setup.bufferSize) {
    if (setup.recovery != nullptr) {
        // As few rounds of groups over the threads as the lanes allow, the
        // pieces shared evenly among each round's groups: a piece's MD5 is
        // one stream that no lane hashes faster, so the ten pieces of a
        // gigabyte go through at once, ten threads with one each or four
        // with three.
        const auto threads = static_cast<std::int64_t>(CrewThreads(setup));
        const auto most = static_cast<std::int64_t>(MostSideBySide());
        const std::int64_t pieces = std::max<std::int64_t>(1, setup.pieceCount);
        const std::int64_t rounds = (pieces + threads * most - 1) / (threads * most);
        const std::int64_t groups = threads * rounds;
        groupSize_ = static_cast<std::size_t>(
            std::clamp<std::int64_t>((pieces + groups - 1) / groups, 1, most));
        // Each piece's share of the buffer stays worth a system call.
        while (groupSize_ > 1 && setup.bufferSize / groupSize_ < kLeastShare) --groupSize_;
        // A piece alone on its thread takes the read, the write, the
        // SHA-256, the MD5 and the volumes' sums one after the other; where
        // processors are left over, the MD5 and the sums of each block go
        // to a second thread while the first goes on with the next block,
        // two halves of about the same length.
        relayAlone_ = setup.digests && groupSize_ == 1 && pieces < threads;
    }
}

bool SourcePieces::Add(std::int64_t number, std::string name, std::int64_t offset,
                       std::int64_t size, std::unique_ptr<WritableFile> file) {
    Piece& piece = pieces_.emplace_back();
    piece.number = number;
    piece.name = std::move(name);
    piece.offset = offset;
    piece.size = size;
    piece.created = file != nullptr;
    piece.file = std::move(file);
    gathering_.push_back(&piece);
    gatheredBytes_ += size;
    if (gathering_.size() < groupSize_) return true;
    return HandGroup();
}

bool SourcePieces::HandGroup() {
    if (gathering_.empty()) return true;
    std::vector<Piece*> group = std::move(gathering_);
    gathering_.clear();
    const std::int64_t bytes = gatheredBytes_;
    gatheredBytes_ = 0;
    const bool queued =
        crew_.Add([this, group](char* buffer,
                                std::size_t bufferSize) { return Copy(group, buffer, bufferSize); },
                  bytes);
    if (!queued) {
        // Not begun: a piece made already stays, as the copy left it.
        for (std::size_t i = group.size(); i-- > 0;) {
            group[i]->file.reset();
            pieces_.pop_back();
        }
    }
    return queued;
}

bool SourcePieces::CopyAlone(Piece& piece, char* buffer, std::size_t bufferSize) {
    Slot slot;
    slot.piece = &piece;
    if (setup_.digests) slot.sha.emplace();
    SliceChecksumLanes sums(1);
    const auto finishSlice = [&](std::int64_t length) {
        piece.slice = sums.Finish(0, static_cast<std::uint64_t>(length), setup_.sliceSize);
    };
    bool ok = Open(slot);
    if (ok && slot.sliceDue) finishSlice(0);  // empty
    // The relay's blocks beyond the thread's buffer; fewer where memory
    // is short.
    std::vector<std::unique_ptr<AlignedBuffer>> more;
    std::vector<char*> blocks{buffer};
    for (std::size_t i = 1; ok && i < kRelayBlocks; ++i) {
        auto block = std::make_unique<AlignedBuffer>(bufferSize);
        if (block->data() == nullptr) break;
        blocks.push_back(block->data());
        more.push_back(std::move(block));
    }
    // Beside: the slice checksums and then the volumes from the block as
    // stored (the volumes' sums rewrite it).
    BlockRelay relay(std::move(blocks), [&](char* data, std::size_t size, std::int64_t offset) {
        const char* lane = data;
        sums.Update(&lane, &size);
        if (offset + static_cast<std::int64_t>(size) == piece.size) finishSlice(piece.size);
        setup_.recovery->Add(
            {{static_cast<std::size_t>(piece.number - 1), offset, data, size, bufferSize}});
    });
    const auto step = static_cast<std::int64_t>(bufferSize);
    for (std::int64_t done = 0; ok && slot.active && done < piece.size; done += step) {
        if (setup_.cancelled.load(std::memory_order_relaxed)) {
            (void)piece.file->Close();  // the split removes what it made
            return false;
        }
        char* at = relay.Take();
        const std::int64_t want = std::min(step, piece.size - done);
        // Once the piece failed the volumes are of no use.
        ok = Move(slot, at, want) && (done + want < piece.size || Close(slot));
        if (ok) relay.Hand(at, static_cast<std::size_t>(want), done);
    }
    relay.Drain();
    if (slot.failure.failed()) {
        piece.failure = std::make_unique<PieceFailure>(std::move(slot.failure));
        ok = false;
    }
    return ok;
}

bool SourcePieces::Copy(const std::vector<Piece*>& group, char* buffer, std::size_t bufferSize) {
    if (relayAlone_ && group.size() == 1) return CopyAlone(*group.front(), buffer, bufferSize);
    std::vector<Slot> slots(group.size());
    // Each piece's share of the buffer, on the alignment the volumes'
    // arithmetic likes.
    const std::size_t chunk = group.size() == 1
                                  ? bufferSize
                                  : bufferSize / group.size() / kRecoveryAlign * kRecoveryAlign;
    bool ok = true;
    std::int64_t longest = 0;
    // The group's slice checksums, one lane per piece.
    std::optional<SliceChecksumLanes> sums;
    if (setup_.recovery) sums.emplace(group.size());
    const auto finishSlices = [&] {
        for (Slot& slot : slots) {
            if (!slot.sliceDue) continue;
            slot.sliceDue = false;
            slot.piece->slice =
                sums->Finish(static_cast<std::size_t>(&slot - slots.data()),
                             static_cast<std::uint64_t>(slot.piece->size), setup_.sliceSize);
        }
    };
    for (std::size_t i = 0; i < group.size(); ++i) {
        slots[i].piece = group[i];
        if (setup_.digests) slots[i].sha.emplace();
        // A piece that cannot be created stops the pieces after it.
        if (ok) ok = Open(slots[i]);
        longest = std::max(longest, group[i]->size);
    }
    if (sums) finishSlices();
    std::vector<RecoveryBlock> blocks;
    std::vector<const char*> laneData(group.size());
    std::vector<std::size_t> laneSizes(group.size());
    const auto anyActive = [&] {
        return std::any_of(slots.begin(), slots.end(),
                           [](const Slot& slot) { return slot.active; });
    };
    for (std::int64_t done = 0; done < longest && anyActive();) {
        if (setup_.cancelled.load(std::memory_order_relaxed)) {
            for (Slot& slot : slots) {
                if (slot.active) (void)slot.piece->file->Close();  // the split removes what it made
                slot.active = false;
            }
            return false;
        }
        blocks.clear();
        std::fill(laneSizes.begin(), laneSizes.end(), 0);
        const auto step = static_cast<std::int64_t>(chunk);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& slot = slots[i];
            if (!slot.active || done >= slot.piece->size) continue;
            char* at = buffer + i * chunk;
            const std::int64_t want = std::min(step, slot.piece->size - done);
            if (!Move(slot, at, want) || (done + want == slot.piece->size && !Close(slot))) {
                // The pieces after a failed one are not to be made.
                for (std::size_t j = i + 1; j < slots.size(); ++j) {
                    if (slots[j].active) (void)slots[j].piece->file->Close();
                    slots[j].active = false;
                }
                ok = false;
                break;
            }
            laneData[i] = at;
            laneSizes[i] = static_cast<std::size_t>(want);
            blocks.push_back({static_cast<std::size_t>(slot.piece->number - 1), done, at,
                              static_cast<std::size_t>(want), chunk});
        }
        // Into the checksums and then the volumes from the buffer that was
        // written, as stored (the volumes' sums rewrite it); once a piece
        // failed the volumes are of no use.
        if (ok && setup_.recovery) {
            sums->Update(laneData.data(), laneSizes.data());
            finishSlices();
            setup_.recovery->Add(blocks);
        }
        done += step;
    }
    for (Slot& slot : slots) {
        if (slot.failure.failed()) {
            slot.piece->failure = std::make_unique<PieceFailure>(std::move(slot.failure));
            ok = false;
        }
    }
    return ok;
}

bool SourcePieces::Open(Slot& slot) {
    Piece& piece = *slot.piece;
    if (!piece.file) {
        OpenResult<WritableFile> created =
            setup_.files.CreateNew(setup_.folder + piece.name, setup_.mode);
        if (!created.ok()) {
            slot.failure = {kMsgCannotCreate, piece.name, created.error};
            return false;
        }
        piece.file = std::move(created.file);
        piece.created = true;
    }
    slot.active = true;
    // An empty piece is whole at once.
    return piece.size > 0 || Close(slot);
}

bool SourcePieces::Move(Slot& slot, char* chunk, std::int64_t want) {
    Piece& piece = *slot.piece;
    WritableFile& out = *piece.file;
    PieceFailure& failure = slot.failure;
    const std::int64_t done = piece.written;
    for (std::int64_t got = 0; got < want;) {
        const ReadResult read =
            setup_.source.ReadAt(piece.offset + done + got, chunk + got, want - got);
        if (!read.ok()) {
            failure = {kMsgReadError, setup_.sourceName, read.error};
        } else if (read.count == 0) {
            // Shorter than at the start: the file is being written to.
            failure = {kMsgReadError, {}, 0};
        }
        if (failure.failed()) {
            (void)out.Close();  // a read error; the close has nothing to add
            slot.active = false;
            return false;
        }
        got += read.count;
    }
    // The digest is of the bytes as stored.
    if (setup_.cipher) setup_.cipher->EncryptAt(piece.offset + done, chunk, want);
    if (slot.sha) slot.sha->Update(chunk, static_cast<std::size_t>(want));
    // Straight from the buffer to the system where the file allows it.
    const IoStatus written =
        out.CanWriteAt() ? out.WriteAt(done, chunk, want) : out.Write(chunk, want);
    if (!written.ok()) {
        failure = {kMsgWriteError, piece.name, written.error};
        failure.closeError = out.Close().error;
        slot.active = false;
        return false;
    }
    setup_.bytesWritten.fetch_add(want, std::memory_order_relaxed);
    piece.written = done + want;
    return true;
}

bool SourcePieces::Close(Slot& slot) {
    Piece& piece = *slot.piece;
    WritableFile& out = *piece.file;
    slot.active = false;
    const IoStatus flushed = out.Flush();
    if (!flushed.ok()) {
        slot.failure = {kMsgWriteError, piece.name, flushed.error};
        slot.failure.closeError = out.Close().error;
        return false;
    }
    const IoStatus closed = out.Close();
    if (!closed.ok()) {
        slot.failure = {kMsgCannotClose, piece.name, closed.error};
        return false;
    }
    if (slot.sha) piece.digest = slot.sha->Final();
    slot.sliceDue = setup_.recovery != nullptr;
    // A digest that could not be computed: as good as bytes that could not
    // be read.
    if (slot.sha && !slot.sha->ok()) {
        slot.failure = {kMsgReadError, setup_.sourceName, ENOMEM};
        return false;
    }
    piece.file.reset();
    return true;
}

const PieceFailure* SourcePieces::Finish() {
    (void)HandGroup();  // refused after a failure, which the crew reports
    if (crew_.Finish()) return nullptr;
    const PieceFailure* first = nullptr;
    keptBytes_ = 0;
    for (Piece& piece : pieces_) {
        if (first == nullptr) keptBytes_ += piece.written;
        if (first == nullptr) {
            if (piece.failure && piece.failure->failed()) {
                first = piece.failure.get();
                failedNumber_ = piece.number;
            }
        } else if (piece.created) {
            // Begun beside the failed piece; it would not be there had the
            // pieces been made one after another.
            piece.file.reset();
            (void)setup_.files.Delete(setup_.folder + piece.name);
            piece.created = false;
        }
    }
    return first;
}

std::vector<std::string> SourcePieces::MadeNames() const {
    std::vector<std::string> names;
    for (const Piece& piece : pieces_) {
        if (piece.created) names.push_back(piece.name);
    }
    return names;
}

std::vector<SliceDigests> SourcePieces::SliceChecksums() const {
    std::vector<SliceDigests> checksums;
    checksums.reserve(pieces_.size());
    for (const Piece& piece : pieces_) checksums.push_back(piece.slice);
    return checksums;
}

std::vector<Sha256Digest> SourcePieces::Digests() const {
    std::vector<Sha256Digest> digests;
    digests.reserve(pieces_.size());
    for (const Piece& piece : pieces_) digests.push_back(piece.digest);
    return digests;
}

}  // namespace cleavix
