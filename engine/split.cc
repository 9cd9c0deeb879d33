#include "engine/split.h"

#include <algorithm>
#include <cerrno>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "batch_file.h"
#include "block_pool.h"
#include "common/translation.h"
#include "engine/checksum_file.h"
#include "engine/messages.h"
#include "engine/password_check.h"
#include "engine/piece_names.h"
#include "engine/piece_sequence.h"
#include "engine/recovery.h"
#include "engine/set_file.h"
#include "engine_files.h"
#include "keystream_cipher.h"
#include "medium_room.h"
#include "piece_crew.h"
#include "piece_digester.h"
#include "piece_failure.h"
#include "piece_hash_behind.h"
#include "recovery_writer.h"
#include "slice_hasher.h"
#include "source_pieces.h"
#include "source_reader.h"

namespace cleavix {
namespace {

// Blocks in flight between the reading thread, the job thread that
// enciphers and writes them, and the digest threads: enough that each side
// finds work waiting, few enough that a job's memory stays small.
constexpr std::size_t kPoolBlocks = 4;
// A pipe's pieces hashed from their files side by side: with the reading
// and the writing thread, enough to keep up with a pipe on most machines.
constexpr int kHashBehindThreads = 4;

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

bool IsSetFileName(const std::string& name) {
    return name == kSetFileName || name == kBatchFileName || name == kChecksumFileName;
}

class Splitter {
  public:
    explicit Splitter(EngineContext& ctx) : ctx_(ctx), request_(ctx.request) {}

    JobOutcome Run() {
        outcome_.result = Split();
        return outcome_;
    }

  private:
    int Split() {
        const bool encrypted = !request_.noPassword;
        if (encrypted && SettleJobKey(ctx_, key_) != 0) return 1;
        if (OpenSource() != 0) return 1;
        ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
        if (PlanNames() != 0) return 1;
        if (CreatePiece() != 0) return Stopped();
        ShowNotice(ctx_.notices, ctx_.settings, kMsgSplitStart);
        if (encrypted) cipher_.emplace(key_);
        if (request_.writeChecksum) {
            // A piece longer than the pool would hold the copy to the pace
            // of its one digest; shorter ones are hashed side by side
            // from the blocks as they are, without a file opened and read
            // again for each. A piece on a removable medium may be begun
            // again, which only the digests beside the copy can follow.
            const auto pool = static_cast<std::int64_t>(kPoolBlocks) * ctx_.blockSize;
            if (streaming_ && !floppy_ && request_.pieceSize > pool) {
                behind_.emplace(ctx_.files, ctx_.progress.cancelled,
                                CrewThreadCount(kHashBehindThreads));
                behind_->Begin(folder_ + names_->name(), names_->name());
            } else {
                digester_.emplace();
            }
            // The password hash takes its time beside the copy, not before it.
            if (encrypted) {
                passwordCheck_ =
                    std::async(std::launch::async, [this] { return MakePasswordCheck(key_); });
            }
        }
        if (CopyPieces() != 0) return Stopped();
        if (!streaming_) {
            const IoStatus closed = source_->Close();
            if (!closed.ok()) return Fail(kMsgCannotClose, sourceName_, closed.error);
        }
        // Pieces of a file that changed meanwhile hold parts of neither
        // version; a set of them must not look whole.
        if (SourceChanged()) return Fail(kMsgReadError);
        if (behind_ && HashedBehind() != 0) return Stopped();
        if (volumes_ > 0 && WriteRecovery() != 0) return Stopped();
        if (floppy_ && MakeRoomForSetFiles() != 0) return Stopped();
        if (request_.writeChecksum && WriteChecksumFile() != 0) return Stopped();
        if (Cancelled()) return Stopped();
        SetFileNoRoom setFileNoRoom;
        if (floppy_) setFileNoRoom = [this] { return MoveSetFilesOn(); };
        if (WriteSetFile(ctx_, outcome_.pieces, pieceMode_, setFileNoRoom) != 0) {
            // Once the set file step has begun, an interruption changes
            // nothing; a failure of a pipe's set file still leaves nothing.
            if (streaming_) (void)RemoveMade();
            return 1;
        }
        ShowNotice(ctx_.notices, ctx_.settings, kMsgSplitDone);
        return 0;
    }

    bool Cancelled() const { return ctx_.progress.cancelled.load(); }

    // After a step that did not go through: an interrupted split takes away
    // everything it made on the medium in the drive, so that the same
    // command can run again. Any other failure of a file's split leaves the
    // pieces, as they were reported. A pipe's pieces are of no use: the
    // pipe cannot be read again to complete them, and the first of them,
    // empty or not, would stop the same command from running again.
    int Stopped() {
        const bool interrupted = Cancelled();
        if (!interrupted && !streaming_) return 1;
        if (RemoveMade() && interrupted) ShowAlways(ctx_.notices, kMsgSplitInterrupted);
        return 1;
    }

    // Removes what this run made on the medium in the drive, the last made
    // first; false, after naming it, when a file stays.
    bool RemoveMade() {
        if (piece_) (void)piece_->Close();  // removed below; its errors no longer matter
        piece_.reset();
        bool allGone = true;
        for (auto name = made_.rbegin(); name != made_.rend(); ++name) {
            const IoStatus removed = ctx_.files.Delete(folder_ + *name);
            if (!removed.ok() && removed.error != ENOENT) {
                Fail(kMsgCannotDelete, *name, removed.error);
                allGone = false;
            }
        }
        made_.clear();
        return allGone;
    }

    int Fail(const char* message) {
        ShowError(ctx_.notices, ctx_.settings, message);
        return 1;
    }
    int Fail(const char* message, const std::string& name, int error) {
        ReportFileError(ctx_, message, name, error);
        return 1;
    }

    int OpenSource() {
        if (ctx_.sourceStream != nullptr) {
            // A pipe: nothing to measure, nothing that could change under
            // the split, and no permission bits of its own to pass on.
            streaming_ = true;
            source_ = ctx_.sourceStream;
            sourceName_.assign(1, '-');  // not = "-", where gcc 12 sees an overlap (-Wrestrict)
            pieceMode_ = request_.pieceMode.value_or(kDefaultFileMode) & 0777;
            return 0;
        }
        sourcePath_ =
            ctx_.sourcePath.empty() ? request_.workDir + request_.targetName : ctx_.sourcePath;
        // An archive made for the job lies in a folder the user never saw;
        // it is known by the name the set file records.
        sourceName_ = ctx_.sourcePath.empty() ? sourcePath_ : request_.targetName;
        // A folder opens for reading on this system, but it is no file.
        const FileInfo info = ctx_.files.Stat(sourcePath_);
        if (info.isDirectory) return Fail(kMsgCannotOpen, sourceName_, EISDIR);
        OpenResult<ReadableFile> opened = ctx_.files.OpenExisting(sourcePath_);
        if (!opened.ok()) return Fail(kMsgCannotOpen, sourceName_, opened.error);
        ownedSource_ = std::move(opened.file);
        source_ = ownedSource_.get();
        start_ = info;
        // Whoever may not read the source may not read its pieces either.
        const unsigned sourceMode = info.exists() ? info.mode : kDefaultFileMode;
        pieceMode_ = request_.pieceMode.value_or(sourceMode) & 0777;
        return 0;
    }

    // The source as it was measured at the start: same size, same
    // modification time, and every byte of it read.
    bool SourceChanged() {
        if (streaming_) return false;
        const FileInfo now = ctx_.files.Stat(sourcePath_);
        if (!now.exists() || now.size != start_.size || now.modifiedNs != start_.modifiedNs) {
            return true;
        }
        return request_.pieceSize > 0 && outcome_.bytes != start_.size;
    }

    // Fixes the name sequence and makes sure, before any piece exists, that
    // it names every piece the source needs and that nothing the split will
    // create is there already.
    int PlanNames() {
        if (request_.pieceSize < 0) return Fail(kMsgCannotCreate);
        floppy_ = request_.destination == Destination::FloppyRoot;
        folder_ = SplitOutputFolder(ctx_);
        // From a pipe only the first piece is known to be needed; each later
        // name is met as its piece is created, before a byte goes into it.
        needed_ = request_.pieceSize == 0 || streaming_
                      ? 1
                      : PieceLayout(request_.pieceSize, start_.size).count();
        if (request_.numberedNames) {
            names_.emplace(PieceSequence::Numbered());
            usableNames_ = std::numeric_limits<std::int64_t>::max();
        } else {
            names_.emplace(PieceSequence::Scrambled(request_.nameSeed));
            usableNames_ =
                UsableScrambledNames(request_.nameSeed, std::numeric_limits<std::int64_t>::max());
            if (needed_ > usableNames_) return Fail(kMsgCannotCreate);
        }
        if (PlanRecovery() != 0) return 1;
        return CheckNamesFree();
    }

    // The recovery volumes asked for, refused before any piece exists
    // where they cannot be made.
    int PlanRecovery() {
        if (request_.recovery.value <= 0) return 0;
        // A pipe's size is known only at its end; the command line refuses
        // the two together, and the desktop program never reads one.
        if (streaming_) return Fail(kMsgCannotOpen);
        const std::int64_t size = request_.pieceSize == 0 ? 0 : start_.size;
        // An exact multiple ends with an empty piece, which holds nothing
        // to rebuild.
        const std::int64_t withData = PieceLayout(request_.pieceSize, size).WithData();
        if (withData > kRecoveryPieceLimit) return Fail(kMsgRecoveryTooManyPieces);
        if (withData == 0) return 0;
        volumes_ = std::min(kRecoveryVolumeLimit, RecoveryVolumeCount(request_.recovery, withData));
        recoveryMemory_ = ctx_.recoveryMemory > 0 ? ctx_.recoveryMemory : RecoveryMemoryBudget();
        recoverySlice_ = RecoverySliceSize(request_.pieceSize, size);
        // The pieces leave with each medium, so on the removable
        // destination every volume is made in the pieces' own pass.
        const std::int64_t needed =
            floppy_ ? volumes_ * static_cast<std::int64_t>(RecoveryStride(recoverySlice_))
                    : recoverySlice_;
        if (needed > recoveryMemory_) {
            ShowError(ctx_.notices, ctx_.settings, RecoveryMemoryMessage(needed));
            return 1;
        }
        return floppy_ ? CheckVolumeFitsMedium() : 0;
    }

    // The names of the first `count` pieces.
    std::vector<std::string> FirstNames(std::int64_t count) const {
        std::vector<std::string> names;
        PieceSequence sequence = *names_;
        for (std::int64_t n = 0; n < count; ++n, sequence.Advance())
            names.push_back(sequence.name());
        return names;
    }

    // What one volume takes on the medium for pieces of `pieceSize`.
    std::int64_t VolumeOnMedium(std::int64_t pieceSize, std::int64_t blockSize) const {
        const std::int64_t withData = (start_.size + pieceSize - 1) / pieceSize;
        return BytesOnMedium(
            RecoveryVolumeBytes(RecoverySliceSize(pieceSize, start_.size), FirstNames(withData)),
            blockSize);
    }

    // Each volume goes onto a medium of its own; one larger than a whole
    // medium could never be written, which is said before the first piece,
    // with the largest piece size whose volumes fit.
    int CheckVolumeFitsMedium() {
        const SpaceInfo space = ctx_.files.FreeSpace(folder_);
        if (!space.ok() || space.totalBytes <= 0) return 0;  // the writes will tell
        const std::int64_t volume = VolumeOnMedium(request_.pieceSize, space.blockSize);
        if (volume <= space.totalBytes) return 0;
        // Smaller pieces make smaller slices but more of them to describe;
        // the volume grows with the piece size all the same.
        std::int64_t low = std::max<std::int64_t>(
            1, (start_.size + kRecoveryPieceLimit - 1) / kRecoveryPieceLimit);
        std::int64_t high = std::min(request_.pieceSize, start_.size) - 1;
        std::int64_t fits = 0;
        while (low <= high) {
            const std::int64_t mid = low + (high - low) / 2;
            if (VolumeOnMedium(mid, space.blockSize) <= space.totalBytes) {
                fits = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        std::string text = FillNumbers(kMsgVolumeTooLargePattern,
                                       {(volume + 999) / 1000, space.totalBytes / 1000});
        if (fits > 0) {
            text += '\n';
            text += FillNumbers(kMsgVolumePieceSizePattern, {fits});
        }
        ShowError(ctx_.notices, ctx_.settings, text);
        return 1;
    }

    // A volume or the index under a piece's name would be taken for it.
    bool IsRecoveryName(const std::string& name) const {
        return volumes_ > 0 &&
               (name == kRecoveryIndexName || (name.rfind("info.vol", 0) == 0 && name.size() > 5 &&
                                               name.compare(name.size() - 5, 5, ".par2") == 0));
    }

    // The names of the set files the split may write.
    std::vector<std::string> SetFileNames() const {
        std::vector<std::string> names = {kSetFileName, kChecksumFileName};
        if (BatchMayBeOffered(request_, ctx_.settings)) names.push_back(kBatchFileName);
        if (volumes_ > 0) {
            for (std::int64_t e = 0; e < volumes_; ++e)
                names.push_back(RecoveryVolumeName(e, volumes_));
            names.push_back(kRecoveryIndexName);
        }
        return names;
    }

    // A later piece or a set file found taken would fail the split after
    // the pieces before it were written. On the floppy root only the disk
    // in the drive can be looked at: the first piece, and the set files
    // when they go onto the same disk; each later disk is met as its piece
    // is created.
    int CheckNamesFree() {
        const std::vector<std::string> setFiles = SetFileNames();
        // A file under one of its set's own names (split into another
        // folder) could never be joined back: the join would have to write
        // over a file of the set, and deleting the set would take it.
        const std::string& joined = request_.targetName;
        if (std::find(setFiles.begin(), setFiles.end(), joined) != setFiles.end() ||
            (request_.numberedNames && NumberedPieceNumber(joined) >= 1 &&
             NumberedPieceNumber(joined) <= needed_)) {
            return Fail(kMsgCannotCreate, joined, EEXIST);
        }
        std::vector<std::string> listing;
        const bool listed = ctx_.files.ListFolder(folder_, &listing).ok();
        const std::unordered_set<std::string> present(listing.begin(), listing.end());
        const auto taken = [&](const std::string& name) {
            return listed ? present.count(name) != 0 : ctx_.files.Lstat(folder_ + name).exists();
        };
        const std::int64_t onThisDisk = floppy_ ? 1 : needed_;
        if (onThisDisk == needed_) {
            for (const std::string& name : setFiles) {
                if (taken(name)) return Fail(kMsgCannotCreate, name, EEXIST);
            }
        }
        if (request_.numberedNames && listed) {
            // No numbered name can be a set file's; the folder's names are
            // looked at rather than every piece's name tried.
            for (const std::string& name : listing) {
                const std::int64_t number = NumberedPieceNumber(name);
                if (number >= 1 && number <= onThisDisk)
                    return Fail(kMsgCannotCreate, name, EEXIST);
            }
            return 0;
        }
        PieceSequence names = *names_;
        for (std::int64_t n = 1; n <= needed_; ++n, names.Advance()) {
            // A piece under a set file's name would be taken for that file
            // (or, named auto.bat, run as one).
            if (!request_.numberedNames &&
                (IsSetFileName(names.name()) || IsRecoveryName(names.name()))) {
                return Fail(kMsgCannotCreate);
            }
            if (names.name() == joined) return Fail(kMsgCannotCreate, joined, EEXIST);
            if (n <= onThisDisk && taken(names.name())) {
                return Fail(kMsgCannotCreate, names.name(), EEXIST);
            }
            if (request_.numberedNames && n >= onThisDisk) break;
        }
        return 0;
    }

    // `afterFull`: the medium in the drive ran out of room for this piece.
    int CreatePiece(bool afterFull = false) {
        if (names_->number() > usableNames_ || !IsAcceptableName(names_->name())) {
            return Fail(kMsgCannotCreate);
        }
        // A piece under a set file's name would be taken for that file.
        if (!request_.numberedNames && IsSetFileName(names_->name())) return Fail(kMsgCannotCreate);
        OpenResult<WritableFile> created;
        for (;;) {
            if (floppy_) {
                bool changed = false;
                if (MediumRoom(ctx_, folder_).Ensure({PieceBytes()}, afterFull, &changed) != 0)
                    return 1;
                // What was made on the medium taken out is no longer within reach.
                if (changed) made_.clear();
            }
            if (Cancelled()) return 1;
            created = ctx_.files.CreateNew(folder_ + names_->name(), pieceMode_);
            // A medium out of inodes, or past the quota, refuses the file
            // however many bytes it has free: it is full all the same.
            if (created.ok() || !floppy_ || !IsMediumFull(created.error)) break;
            afterFull = true;
        }
        if (!created.ok()) return Fail(kMsgCannotCreate, names_->name(), created.error);
        piece_ = std::move(created.file);
        made_.push_back(names_->name());
        outcome_.pieces = names_->number();
        // (The first piece is made before the hashing is set up, and
        // handed to it there.)
        if (behind_) behind_->Begin(folder_ + names_->name(), names_->name());
        return 0;
    }

    // The source's bytes that the current piece takes.
    std::int64_t PieceBytes() const {
        const std::int64_t start = PieceStart();
        return std::clamp<std::int64_t>(start_.size - start, 0, request_.pieceSize);
    }
    std::int64_t PieceStart() const { return (names_->number() - 1) * request_.pieceSize; }

    // Moves every byte into the pieces and ends the last one.
    int CopyPieces() {
        if (request_.pieceSize > 0) {
            room_ = request_.pieceSize;
            // A piece on a removable medium may have to be written again
            // from its start, which only the streamed copy can.
            if (!cipher_ && !digester_ && !behind_ && !floppy_) {
                const int moved = TransferPieces();
                if (moved == 0) return FinishPiece();
                if (moved != kFallBack) return moved;
            }
            return StreamPieces();
        }
        return FinishPiece();  // asks for no byte: one empty piece
    }

    static constexpr int kFallBack = 2;
    // A removable medium ran out of room in the middle of the current
    // piece, which is to be written again from its start on another.
    static constexpr int kRewrite = 3;

    // Plain pieces without digests: the system moves the bytes from the
    // source to the pieces itself. kFallBack where it cannot.
    int TransferPieces() {
        for (;;) {
            if (Cancelled()) return 1;
            const TransferResult moved =
                piece_->TransferFrom(*source_, std::min(ctx_.blockSize, room_));
            outcome_.bytes += moved.count;
            if (moved.error != 0) {
                ReportWriteFailure(ctx_, *piece_, names_->name(), moved.error);
                return 1;
            }
            Written(moved.count);
            room_ -= moved.count;
            if (!streaming_ && outcome_.bytes > start_.size) return Fail(kMsgReadError);
            if (room_ == 0) {
                if (NextPiece() != 0) return 1;
                room_ = request_.pieceSize;
            }
            if (moved.unsupported) return kFallBack;
            if (moved.count == 0) return 0;
        }
    }

    // One pass through the program's memory: a thread reads whole blocks
    // ahead, this thread enciphers each block in place and writes it, and
    // the digest threads hash the bytes as stored, each piece on one
    // thread, while the next blocks are read and written. A block may end
    // one piece and begin the next.
    int StreamPieces() {
        // From the start of a file that can be read anywhere, the pieces are
        // made side by side. A medium at a time for the floppy root.
        if (!floppy_ && !streaming_ && (!cipher_ || cipher_->precomputed()) &&
            outcome_.bytes == 0 && source_->CanReadAt()) {
            return SpreadPieces();
        }
        // Pieces on earlier media are out of reach afterwards.
        if (floppy_ && volumes_ > 0 && ReadPieceHeads() != 0) return 1;
        BlockPool pool(kPoolBlocks, static_cast<std::size_t>(ctx_.blockSize));
        for (;;) {
            const int moved = StreamFromHere(pool);
            if (moved != kRewrite) return moved;
            if (RewindPiece() != 0) return 1;
        }
    }

    int StreamFromHere(BlockPool& pool) {
        SourceReader reader(*source_, pool);
        for (;;) {
            const SourceBlock block = reader.Next();
            if (Cancelled()) return 1;
            // Pieces that end early would join into a shorter file, so a
            // failed read fails the split instead of ending it quietly.
            if (block.error != 0) return Fail(kMsgReadError, sourceName_, block.error);
            if (block.end()) return FinishPiece();
            outcome_.bytes += block.count;
            // More than the file held at the start: it is being written to.
            if (!streaming_ && outcome_.bytes > start_.size) return Fail(kMsgReadError);
            if (cipher_) cipher_->Encrypt(block.data.get(), block.count);
            char* data = block.data.get();
            for (std::int64_t left = block.count; left > 0;) {
                const std::int64_t n = std::min(left, room_);
                if (digester_) digester_->Add(block.data, data, static_cast<std::size_t>(n));
                if (firstPass_) AddToVolumes(data, n);
                IoStatus written = piece_->Write(data, n);
                // What the hashing threads read must be in the file.
                if (written.ok() && behind_) written = piece_->Flush();
                if (!written.ok()) {
                    if (floppy_ && IsMediumFull(written.error)) return kRewrite;
                    ReportWriteFailure(ctx_, *piece_, names_->name(), written.error);
                    return 1;
                }
                if (behind_) behind_->Written(n);
                Written(n);
                data += n;
                left -= n;
                room_ -= n;
                if (room_ > 0) continue;
                if (const int next = NextPiece(); next != 0) return next;
                room_ = request_.pieceSize;
            }
        }
    }

    // Each piece on a thread of its own, from its part of the source; the
    // piece already created is the first. A piece that fails stops the
    // pieces after it, and the first failure in piece order is told.
    int SpreadPieces() {
        if (volumes_ > 0 && ReadPieceHeads() != 0) return 1;
        SourcePieces pieces({ctx_.files, *source_, sourceName_, folder_, pieceMode_,
                             request_.writeChecksum, cipher_ ? &*cipher_ : nullptr,
                             ctx_.progress.bytesDone, ctx_.progress.cancelled, CrewBuffer(),
                             firstPass_ ? firstPass_->sums.get() : nullptr,
                             static_cast<std::uint64_t>(recoverySlice_), needed_});
        bool unnamed = false;  // a piece's name cannot be made
        std::int64_t offset = 0;
        for (std::int64_t n = 1; n <= needed_; ++n) {
            if (n > 1) {
                names_->Advance();
                if (names_->number() > usableNames_ || !IsAcceptableName(names_->name())) {
                    unnamed = true;
                    break;
                }
            }
            const std::int64_t size = std::min(request_.pieceSize, start_.size - offset);
            std::unique_ptr<WritableFile> file = n == 1 ? std::move(piece_) : nullptr;
            if (!pieces.Add(n, names_->name(), offset, size, std::move(file))) break;
            offset += size;
        }
        const PieceFailure* failed = pieces.Finish();
        made_ = pieces.MadeNames();
        if (Cancelled()) return 1;
        if (failed != nullptr) {
            outcome_.pieces = pieces.failedNumber();
            // The pieces begun beside the failed one are gone again.
            ctx_.progress.bytesDone.store(pieces.keptBytes(), std::memory_order_relaxed);
            ReportPieceFailure(ctx_, *failed, nullptr);
            return 1;
        }
        if (unnamed) return Fail(kMsgCannotCreate);
        outcome_.pieces = needed_;
        outcome_.bytes = offset;
        spreadDigests_ = pieces.Digests();
        if (firstPass_) {
            const std::vector<SliceDigests> checksums = pieces.SliceChecksums();
            for (std::size_t k = 0; k < firstPass_->files.size(); ++k) {
                firstPass_->files[k].md5 = checksums[k].md5;
                firstPass_->files[k].sliceMd5 = checksums[k].sliceMd5;
                firstPass_->files[k].sliceCrc = checksums[k].sliceCrc;
            }
        }
        return 0;
    }

    // A piece's head as stored. A key too long for the precomputed stream
    // has its stream generated on from the last head, once over the file.
    void EncipherHead(std::int64_t offset, char* head, std::int64_t size) {
        if (cipher_->precomputed()) return cipher_->EncryptAt(offset, head, size);
        if (!headCipher_) headCipher_.emplace(key_);
        std::vector<char> skipped(static_cast<std::size_t>(std::min<std::int64_t>(
            ctx_.blockSize, std::max<std::int64_t>(1, offset - headStream_))));
        while (headStream_ < offset) {
            const std::int64_t n =
                std::min(offset - headStream_, static_cast<std::int64_t>(skipped.size()));
            headCipher_->Encrypt(skipped.data(), n);
            headStream_ += n;
        }
        headCipher_->Encrypt(head, size);
        headStream_ += size;
    }

    // The volumes' format orders the pieces, and so their constants, by
    // IDs made from each piece's first 16 KiB as stored: those few bytes
    // are read ahead, so that every block can go into the volumes while it
    // is in hand for the piece. The volumes that fit the memory budget are
    // made so; the rest come from the written pieces afterwards.
    int ReadPieceHeads() {
        auto plan = std::make_unique<RecoveryFirstPass>();
        PieceSequence names = *names_;
        std::vector<char> head(static_cast<std::size_t>(kPar2HeadSize));
        for (std::int64_t offset = 0; offset < start_.size; offset += request_.pieceSize) {
            const std::int64_t size = std::min(request_.pieceSize, start_.size - offset);
            const std::int64_t want = std::min(size, kPar2HeadSize);
            for (std::int64_t got = 0; got < want;) {
                if (Cancelled()) return 1;
                const ReadResult read =
                    source_->ReadAt(offset + got, head.data() + got, want - got);
                if (!read.ok()) return Fail(kMsgReadError, sourceName_, read.error);
                if (read.count == 0) return Fail(kMsgReadError);  // shorter than at the start
                got += read.count;
            }
            if (cipher_) EncipherHead(offset, head.data(), want);
            plan->files.push_back(Par2FileFromHead(names.name(), static_cast<std::uint64_t>(size),
                                                   head.data(), static_cast<std::size_t>(want)));
            names.Advance();
        }
        plan->exponents = Par2ConstantExponents(plan->files);
        const std::int64_t perPass = std::max<std::int64_t>(
            1, recoveryMemory_ / static_cast<std::int64_t>(RecoveryStride(recoverySlice_)));
        plan->sums = std::make_unique<RecoverySums>(recoverySlice_, 0, std::min(volumes_, perPass),
                                                    plan->exponents);
        firstPass_ = std::move(plan);
        return 0;
    }

    // Each thread's buffer: the job's block, up to what stays in the
    // processor's cache.
    std::size_t CrewBuffer() const {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(
            ctx_.blockSize, 1, static_cast<std::int64_t>(kCrewBufferSize)));
    }

    // The bar shows what the pieces hold, not what was read ahead.
    void Written(std::int64_t bytes) {
        ctx_.progress.bytesDone.fetch_add(bytes, std::memory_order_relaxed);
    }

    std::int64_t EndPiece() {
        if (behind_) behind_->End();
        return digester_ ? digester_->EndPiece() : 0;
    }

    // A pipe's pieces, hashed from their files: 0 when every digest is
    // known, 1 after the first failure's notice or an interruption.
    int HashedBehind() {
        std::vector<Sha256Digest> digests;
        const PieceFailure* failed = behind_->Finish(&digests);
        if (Cancelled()) return 1;
        if (failed != nullptr) {
            ReportPieceFailure(ctx_, *failed, nullptr);
            return 1;
        }
        spreadDigests_ = std::move(digests);
        return 0;
    }

    // Ends the current piece once all its bytes are written. On a floppy
    // disk the piece must be on the disk before the user takes the disk
    // out; a disk that fills up there asks for the piece to be rewritten.
    int FinishPiece() {
        if (floppy_) {
            const IoStatus synced = piece_->Sync();
            if (IsMediumFull(synced.error)) return kRewrite;
            if (!synced.ok()) {
                ReportWriteFailure(ctx_, *piece_, names_->name(), synced.error);
                return 1;
            }
        }
        if (FinishWrittenFile(ctx_, *piece_, names_->name(), false) != 0) return 1;
        piece_.reset();
        EndPiece();
        if (firstPass_) EndPieceInVolumes();
        return floppy_ ? SyncFolderEntries(ctx_, folder_) : 0;
    }

    // The streamed copy's bytes of the current piece into the volumes, as
    // stored. A piece written again from its start after a full medium
    // holds the same bytes, of which those added already are passed over.
    void AddToVolumes(char* data, std::int64_t n) {
        const std::int64_t at = request_.pieceSize - room_;
        const std::int64_t skip = std::clamp<std::int64_t>(volumeBytes_ - at, 0, n);
        if (skip == n) return;
        if (!pieceChecksum_) pieceChecksum_.emplace();
        pieceChecksum_->Update(data + skip, static_cast<std::size_t>(n - skip));
        // The digest threads may still read the block: it is copied.
        firstPass_->sums->Add({{static_cast<std::size_t>(names_->number() - 1), at + skip,
                                data + skip, static_cast<std::size_t>(n - skip), 0}});
        volumeBytes_ = at + n;
    }

    void EndPieceInVolumes() {
        const auto k = static_cast<std::size_t>(names_->number() - 1);
        if (k < firstPass_->files.size()) {
            Par2File& file = firstPass_->files[k];
            if (!pieceChecksum_) pieceChecksum_.emplace();  // a piece never fed
            const SliceDigests digests =
                pieceChecksum_->Finish(file.length, static_cast<std::uint64_t>(recoverySlice_));
            file.md5 = digests.md5;
            file.sliceMd5 = digests.sliceMd5;
            file.sliceCrc = digests.sliceCrc;
        }
        pieceChecksum_.reset();
        volumeBytes_ = 0;
    }

    // The piece is full: the next one is made at once, before it is known
    // whether any data remain.
    int NextPiece() {
        if (const int finished = FinishPiece(); finished != 0) return finished;
        names_->Advance();
        if (floppy_) {
            ShowAlways(ctx_.notices, kMsgNextFloppy);
            // Stopped at the prompt: the disk with this run's pieces is still in.
            if (Cancelled()) return 1;
            made_.clear();  // on the disk taken out
        }
        return CreatePiece();
    }

    // The medium filled up while the current piece went onto it: the part
    // written goes, and once another medium is in, the piece starts again
    // from its first byte, enciphered and hashed afresh.
    int RewindPiece() {
        (void)piece_->Close();  // it goes; a close failing on a full disk says nothing new
        piece_.reset();
        const IoStatus removed = ctx_.files.Delete(folder_ + names_->name());
        if (!removed.ok() && removed.error != ENOENT)
            return Fail(kMsgCannotDelete, names_->name(), removed.error);
        made_.pop_back();
        if (digester_) abandonedDigests_.insert(EndPiece());
        const std::int64_t start = PieceStart();
        ctx_.progress.bytesDone.fetch_sub(request_.pieceSize - room_, std::memory_order_relaxed);
        const IoStatus moved = source_->Seek(start);
        if (!moved.ok()) return Fail(kMsgReadError, sourceName_, moved.error);
        outcome_.bytes = start;
        room_ = request_.pieceSize;
        if (cipher_) cipher_->Restart(start);
        return CreatePiece(/*afterFull=*/true);
    }

    // After the last piece, the checksum file and the set or batch file go
    // onto the medium in the drive, or onto the next one; `full`: the
    // medium in the drive has just refused one of them.
    int MakeRoomForSetFiles(bool full = false) {
        // The set file names three short fields; the batch names every piece.
        constexpr std::int64_t kSetFileBytes = 1024;
        const std::int64_t batch = BatchMayBeOffered(request_, ctx_.settings)
                                       ? kSetFileBytes + 16 * outcome_.pieces
                                       : kSetFileBytes;
        const std::int64_t checksum =
            request_.writeChecksum && ChecksumText() ? ChecksumText()->size() : 0;
        bool changed = false;
        if (MediumRoom(ctx_, folder_).Ensure({checksum, batch}, full, &changed) != 0) return 1;
        if (changed) made_.clear();
        return 0;
    }

    // The set file found the medium full. The join reads the checksum file
    // beside it, so that file leaves this medium too, and both go onto the
    // next one.
    int MoveSetFilesOn() {
        const auto checksum = std::find(made_.begin(), made_.end(), kChecksumFileName);
        if (checksum != made_.end()) {
            const IoStatus removed = ctx_.files.Delete(folder_ + kChecksumFileName);
            if (!removed.ok() && removed.error != ENOENT)
                return Fail(kMsgCannotDelete, kChecksumFileName, removed.error);
            made_.erase(checksum);
        }
        if (MakeRoomForSetFiles(/*full=*/true) != 0) return 1;
        return request_.writeChecksum ? WriteChecksumFile() : 0;
    }

    // After the last piece and before the checksum file, which lists them.
    int WriteRecovery() {
        RecoveryJob job;
        job.folder = folder_;
        job.volumes = volumes_;
        job.mode = pieceMode_;
        job.memoryBudget = recoveryMemory_;
        job.firstPass = firstPass_.get();
        if (floppy_) {
            job.sync = true;
            job.beforeFile = [this](const std::string& name, std::int64_t bytes) {
                return MakeRoomForRecoveryFile(name, bytes);
            };
            job.afterNoRoom = [this](const std::string& name, std::int64_t bytes) {
                return MakeRoomAfterFullMedium(name, bytes);
            };
        }
        PieceSequence names = request_.numberedNames ? PieceSequence::Numbered()
                                                     : PieceSequence::Scrambled(request_.nameSeed);
        for (std::int64_t n = 1; n <= outcome_.pieces; ++n, names.Advance()) {
            job.pieces.push_back(
                {names.name(), PieceLayout(request_.pieceSize, outcome_.bytes).SizeOf(n)});
        }
        const int written = WriteRecoveryFiles(ctx_, job, &recoveryFiles_);
        // Files of this job, which an interruption removes; on the
        // removable destination those on the medium in the drive, counted
        // as they are made.
        if (!floppy_) {
            for (const PieceDigest& file : recoveryFiles_) made_.push_back(file.name);
        }
        return written;
    }

    // On the removable destination each volume goes onto a medium of its
    // own after the last piece's, and the index after the last volume.
    int MakeRoomForRecoveryFile(const std::string& name, std::int64_t bytes) {
        if (name != kRecoveryIndexName) {
            ShowAlways(ctx_.notices, kMsgNextFloppy);
            // Stopped at the prompt: the medium with this run's files is in.
            if (Cancelled()) return 1;
            made_.clear();  // on the medium taken out
        }
        bool changed = false;
        if (MediumRoom(ctx_, folder_).Ensure({bytes}, false, &changed) != 0) return 1;
        if (changed) made_.clear();
        made_.push_back(name);
        return 0;
    }

    // A volume or the index that filled the medium was removed from it; it
    // goes again, whole, onto another medium.
    int MakeRoomAfterFullMedium(const std::string& name, std::int64_t bytes) {
        if (!made_.empty() && made_.back() == name) made_.pop_back();
        bool changed = false;
        if (MediumRoom(ctx_, folder_).Ensure({bytes}, true, &changed) != 0) return 1;
        if (changed) made_.clear();
        made_.push_back(name);
        return 0;
    }

    // The checksum file's text, made once; nothing when the password check
    // could not be made.
    const std::optional<std::string>& ChecksumText() {
        if (!checksumBuilt_) checksumText_ = BuildChecksum();
        checksumBuilt_ = true;
        return checksumText_;
    }

    std::optional<std::string> BuildChecksum() {
        ChecksumRecord record;
        record.pieceSize = request_.pieceSize;
        record.joinedSize = outcome_.bytes;
        if (passwordCheck_.valid()) {
            std::optional<PasswordCheck> check = passwordCheck_.get();
            // Without its check the file could not prove the password.
            if (!check) return std::nullopt;
            record.password = *check;
        }
        PieceSequence names = request_.numberedNames ? PieceSequence::Numbered()
                                                     : PieceSequence::Scrambled(request_.nameSeed);
        const std::vector<Sha256Digest> digests =
            spreadDigests_ ? *spreadDigests_ : digester_->Results();
        for (std::size_t i = 0; i < digests.size(); ++i) {
            // A piece begun on a medium that filled up was hashed again.
            if (abandonedDigests_.count(static_cast<std::int64_t>(i)) != 0) continue;
            record.pieces.push_back({names.name(), digests[i]});
            names.Advance();
        }
        record.recovery = recoveryFiles_;
        return BuildChecksumText(record);
    }

    // After the last piece, beside where the set file goes (on the last
    // disk, for the floppy root), and synced like it.
    // On the removable destination a medium that turns out full (even one
    // out of inodes) is changed for the next, and the file written there.
    int WriteChecksumFile() {
        if (!ChecksumText()) return Fail(kMsgWriteError, kChecksumFileName, ENOMEM);
        for (;;) {
            const int written = WriteChecksumFileOnce();
            if (written != kRewrite) return written;
            if (MakeRoomForSetFiles(/*full=*/true) != 0) return 1;
        }
    }

    // 0, 1 after the notice, or kRewrite when the removable medium was found
    // full, the partial file gone.
    int WriteChecksumFileOnce() {
        const std::string& text = *checksumText_;
        const std::string path = folder_ + kChecksumFileName;
        OpenResult<WritableFile> out = ctx_.files.CreateNew(path, pieceMode_);
        if (!out.ok()) {
            if (floppy_ && IsMediumFull(out.error)) return kRewrite;
            return Fail(kMsgCannotCreate, kChecksumFileName, out.error);
        }
        made_.push_back(kChecksumFileName);
        // A file cut short is this job's own and would only mislead a join;
        // one that cannot be deleted is met by the next split's check.
        IoStatus stored = out.file->Write(text.data(), static_cast<std::int64_t>(text.size()));
        if (stored.ok()) stored = floppy_ ? out.file->Sync() : out.file->Flush();
        if (!stored.ok()) {
            if (floppy_ && IsMediumFull(stored.error)) {
                (void)out.file->Close();  // it goes; a close on a full medium says nothing new
                (void)ctx_.files.Delete(path);
                made_.pop_back();
                return kRewrite;
            }
            ReportWriteFailure(ctx_, *out.file, kChecksumFileName, stored.error);
            (void)ctx_.files.Delete(path);
            return 1;
        }
        const IoStatus closed = out.file->Close();
        if (!closed.ok()) {
            ReportFileError(ctx_, kMsgCannotClose, kChecksumFileName, closed.error);
            (void)ctx_.files.Delete(path);
            return 1;
        }
        return 0;
    }

    EngineContext& ctx_;
    const JobRequest& request_;
    JobOutcome outcome_;
    std::string key_;
    std::string sourcePath_;
    std::string sourceName_;  // the source as the user knows it
    std::unique_ptr<ReadableFile> ownedSource_;
    ReadableFile* source_ = nullptr;
    bool streaming_ = false;  // the source is a pipe
    FileInfo start_;          // the source when it was opened
    unsigned pieceMode_ = kDefaultFileMode;
    bool floppy_ = false;
    std::string folder_;
    std::int64_t needed_ = 0;  // pieces the source's size at the start makes
    std::optional<PieceSequence> names_;
    std::int64_t usableNames_ = 0;
    std::unique_ptr<WritableFile> piece_;
    // What this run created on the medium in the drive, in order: what an
    // interruption takes away again.
    std::vector<std::string> made_;
    // The pieces' digests when they were made side by side, or hashed
    // from their files.
    std::optional<std::vector<Sha256Digest>> spreadDigests_;
    std::set<std::int64_t> abandonedDigests_;
    std::optional<std::string> checksumText_;
    bool checksumBuilt_ = false;
    std::int64_t room_ = 0;  // bytes the current piece still takes
    std::optional<KeystreamCipher> cipher_;
    std::optional<PieceDigester> digester_;
    std::optional<PieceHashBehind> behind_;  // a pipe's digests, from the pieces' files
    std::int64_t volumes_ = 0;               // recovery volumes to write
    std::int64_t recoveryMemory_ = 0;
    std::int64_t recoverySlice_ = 0;
    // What the pieces' own pass made of the volumes, when it made them.
    std::unique_ptr<RecoveryFirstPass> firstPass_;
    // The streamed copy's: the current piece's checksums for the volumes,
    // and how many of its bytes went into them.
    std::optional<SliceChecksum> pieceChecksum_;
    std::int64_t volumeBytes_ = 0;
    // Enciphers the heads read ahead where the stream is not precomputed.
    std::optional<KeystreamCipher> headCipher_;
    std::int64_t headStream_ = 0;
    std::vector<PieceDigest> recoveryFiles_;  // as written, for the checksum file
    // Waited for, if still running, before the key it reads goes.
    std::future<std::optional<PasswordCheck>> passwordCheck_;
};

}  // namespace

JobOutcome RunSplit(EngineContext& ctx) {
    return Splitter(ctx).Run();
}

}  // namespace cleavix
