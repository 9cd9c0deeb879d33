#include "engine/join.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "block_pool.h"
#include "checksum_load.h"
#include "common/path_helpers.h"
#include "common/translation.h"
#include "engine/messages.h"
#include "engine/part_set.h"
#include "engine/password_check.h"
#include "engine/set_reader.h"
#include "engine/set_scan.h"
#include "engine_files.h"
#include "joined_pieces.h"
#include "keystream_cipher.h"
#include "media_gather.h"
#include "piece_crew.h"
#include "piece_digester.h"
#include "piece_failure.h"
#include "recovery_rebuild.h"
#include "set_deletion.h"
#include "work_folder.h"

namespace cleavix {
namespace {

// Blocks in flight between the reader, the digest threads and the writer.
constexpr std::size_t kPoolBlocks = 8;

class Joiner {
  public:
    explicit Joiner(EngineContext& ctx) : ctx_(ctx), request_(ctx.request) {}

    JobOutcome Run() {
        outcome_.result = Join();
        if (outcome_.result != 0) DropTemporary();
        // The work folder goes whatever happened: links, rebuilt pieces,
        // par2's leftovers and gathered copies are no part of the result.
        rebuild_.reset();
        gathered_.reset();
        return outcome_;
    }

  private:
    struct Piece {
        std::string name;
        std::int64_t size = 0;  // as found, or as the checksum file counts it
    };

    int Join() {
        piecesFolder_ = request_.workDir;
        std::string key;
        const bool partSet = IsFirstPartName(BaseName(request_.targetName));
        if ((partSet ? PlanPartSet() : PlanSetFile(key)) != 0) return 1;
        // Interrupted during the checks (the password's hash takes a while):
        // nothing was made.
        if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) {
            ShowAlways(ctx_.notices, kMsgJoinInterrupted);
            return 1;
        }
        if (OpenOutput() != 0) return 1;
        ShowNotice(ctx_.notices, ctx_.settings, kMsgJoinStart);
        // Asked here, acted on only once the joined file has proved whole
        // and is on stable storage. Pieces on media taken out, or joined
        // into a stream, stay whatever happens.
        if (!ctx_.joinedSink && !request_.piecesOnMedia)
            deleting_ = AskYesNo(ctx_.notices, kMsgAskDelete);
        for (;;) {
            if (!record_.noPassword) cipher_.emplace(key);
            if (JoinPieces() != 0) {
                Abandon();
                return 1;
            }
            // A piece of its size whose bytes changed: rebuilt, and the
            // set joined again from the start. Damage is rare; a whole set
            // is read once.
            if (!CanRebuildDamaged()) break;
            std::vector<Sha256Digest> digests = PieceDigests();
            if (digests == ExpectedDigests()) break;
            if (RebuildDamaged(digests) != 0) return 1;
        }
        if (sums_ && CheckDigests() != 0) return 1;
        if (joinedDigest_ && CheckJoinedDigest() != 0) return 1;
        if (FinishOutput() != 0) return 1;
        if (deleting_) DeleteSet();
        ShowNotice(ctx_.notices, ctx_.settings, kMsgJoinDone);
        return 0;
    }

    const std::string& OutputFolder() const { return JoinOutputFolder(request_); }
    // The joined file's name in messages: standard output is "-".
    std::string OutputName() const { return ctx_.joinedSink ? "-" : record_.fileName; }

    int PlanSetFile(std::string& key) {
        const SetFileRead set = ReadSetFile(ctx_.files, request_.targetName);
        // The set file is named as the user gave it.
        const std::string& setPath = request_.targetName;
        if (set.status == SetReadStatus::CannotOpen)
            return Fail(kMsgCannotOpen, setPath, set.error);
        if (set.status == SetReadStatus::ReadError) return Fail(kMsgReadError, setPath, set.error);
        if (set.status == SetReadStatus::CloseError)
            return Fail(kMsgCannotClose, setPath, set.error);
        record_ = set.record;
        const bool encrypted = !record_.noPassword;
        if (encrypted && SettleJobKey(ctx_, key) != 0) return 1;
        ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
        outcome_.joinedName = record_.fileName;
        // The names come from a file anyone may have written: none may
        // reach outside the set file's folder.
        if (set.status == SetReadStatus::Malformed) return Fail(kMsgCannotCreate);
        numbered_ = record_.numberedNames;

        // Everything that can be known before the joined file exists is
        // checked first: the set whole, and the password.
        LoadedChecksums loaded =
            LoadChecksums(ctx_.files, request_.workDir, record_, BaseName(request_.targetName));
        if (loaded.state == ChecksumLoad::kDamaged || loaded.state == ChecksumLoad::kOtherSet) {
            return Fail(kMsgChecksumDamaged);
        }
        // Pieces spread over several media are looked at one by one, as
        // each medium comes in.
        onMedia_ = request_.piecesOnMedia;
        checkEachPiece_ = ctx_.joinedSink != nullptr || onMedia_;
        if (loaded.state == ChecksumLoad::kLoaded) {
            sums_ = std::move(loaded.record);
            if (request_.piecesOnMedia && !sums_->recovery.empty() && !request_.outputDir.empty()) {
                if (GatherMedia() != 0) return 1;
            } else if (request_.piecesOnMedia) {
                for (std::size_t i = 0; i < sums_->pieces.size(); ++i) {
                    const auto number = static_cast<std::int64_t>(i) + 1;
                    pieces_.push_back({sums_->pieces[i].name, LayoutOf(*sums_).SizeOf(number)});
                }
            } else if (RebuildIfIncomplete(RebuildParent()) != 0) {
                return 1;
            }
            if (encrypted && CheckKey(key) != 0) return 1;
        } else if (request_.piecesOnMedia) {
            mediaNames_.emplace(SetSequence(record_));
        } else if (CheckPiecesBySize() != 0) {
            return 1;
        }
        return 0;
    }

    // Another splitter's NAME.001, NAME.002, ...: plain, numbered, and
    // checked against the checksum file that came with it, if any.
    int PlanPartSet() {
        const std::string first = BaseName(request_.targetName);
        const PartSetScan scan = ScanPartSet(ctx_.files, request_.workDir, first);
        ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
        record_.fileName = scan.joinedName;
        outcome_.joinedName = scan.joinedName;
        partSet_ = true;
        if (!scan.ok()) return Fail(PartSetFaultMessage(scan));
        checkEachPiece_ = ctx_.joinedSink != nullptr;
        for (std::size_t i = 0; i < scan.names.size(); ++i)
            pieces_.push_back({scan.names[i], scan.sizes[i]});
        if (!scan.pieceDigests.empty()) {
            ChecksumRecord sums;
            sums.pieces = scan.pieceDigests;
            sums_ = std::move(sums);
        }
        joinedDigest_ = scan.joinedDigest;
        if (scan.mayGoOn) ShowAlways(ctx_.notices, std::string(kMsgMayGoOn) + "\n" + scan.nextName);
        return 0;
    }

    // The joined file, created new in the output folder, or the stream the
    // front end handed in.
    int OpenOutput() {
        if (ctx_.joinedSink) {
            out_ = ctx_.joinedSink;
            return 0;
        }
        // The joined file is as private as the pieces it comes from: it
        // takes the first piece's permission bits, under the umask.
        unsigned mode = kDefaultFileMode;
        if (!pieces_.empty()) {
            const FileInfo first = ctx_.files.Stat(piecesFolder_ + pieces_.front().name);
            if (first.exists()) mode = first.mode & 0777;
        }
        // What a join killed here before left is in the way of no one.
        ctx_.files.RemoveAbandonedTemporaries(OutputFolder());
        if (ctx_.files.Lstat(FinalPath()).exists())
            return Fail(kMsgCannotCreate, record_.fileName, EEXIST);
        if (CheckRoom() != 0) return 1;
        // Written under a temporary name and named only once whole: a join
        // that is killed or fails leaves nothing under the joined name.
        OpenResult<WritableFile> created =
            ctx_.files.CreateTemporary(OutputFolder(), record_.fileName, mode, &temporaryPath_);
        if (!created.ok()) return Fail(kMsgCannotCreate, record_.fileName, created.error);
        joined_ = std::move(created.file);
        out_ = joined_.get();
        named_ = false;
        return 0;
    }

    std::string FinalPath() const { return OutputFolder() + record_.fileName; }

    // The joined size is known before the first byte is written (from the
    // checksum file, or the pieces' sizes): a disk too small says so at
    // once instead of after filling up.
    int CheckRoom() {
        std::int64_t needed = 0;
        if (sums_ && !partSet_) {
            needed = sums_->joinedSize;
        } else {
            for (const Piece& piece : pieces_) {
                if (piece.size < 0) return 0;  // on media: known one at a time
                needed += piece.size;
            }
        }
        const SpaceInfo space = ctx_.files.FreeSpace(OutputFolder());
        if (!space.ok() || space.freeBytes >= needed) return 0;
        return Fail(
            FillNumbers(kMsgNoRoomPattern, {(needed + 999) / 1000, space.freeBytes / 1000}));
    }

    // A stream is handed on, not closed: its owner closes it.
    int FinishOutput() {
        if (!ctx_.joinedSink) return NameJoinedFile();
        const IoStatus flushed = out_->Flush();
        if (!flushed.ok()) return Fail(kMsgWriteError, OutputName(), flushed.error);
        return 0;
    }

    // The joined file, whole and checked, on stable storage and then
    // under its name; the lock on the temporary holds until it is named.
    int NameJoinedFile() {
        const IoStatus synced = joined_->Sync();
        if (!synced.ok()) {
            closed_ = true;
            ReportWriteFailure(ctx_, *joined_, record_.fileName, synced.error);
            return 1;
        }
        const IoStatus named = ctx_.files.RenameNoReplace(temporaryPath_, FinalPath());
        if (!named.ok()) return Fail(kMsgCannotCreate, record_.fileName, named.error);
        named_ = true;
        closed_ = true;
        const IoStatus closed = joined_->Close();
        if (!closed.ok()) {
            // Named, yet not known to be whole: it goes as a failed join's.
            named_ = false;
            temporaryPath_ = FinalPath();
            return Fail(kMsgCannotClose, record_.fileName, closed.error);
        }
        return SyncFolderEntries(ctx_, OutputFolder());
    }

    int Fail(std::string_view message) {
        ShowError(ctx_.notices, ctx_.settings, message);
        return 1;
    }
    int Fail(const char* message, const std::string& name, int error) {
        ReportFileError(ctx_, message, name, error);
        return 1;
    }

    // With a checksum file: every piece it counts is there and of the size
    // the split gave it. A file named after the last piece is no part of
    // the set.
    int CheckPiecesAgainstSums() {
        for (std::size_t i = 0; i < sums_->pieces.size(); ++i) {
            const std::string& name = sums_->pieces[i].name;
            const FileInfo info = ctx_.files.Stat(piecesFolder_ + name);
            if (!info.exists()) return Fail(kMsgCannotOpen, name, info.error);
            if (!info.isRegular)
                return Fail(kMsgCannotOpen, name, info.isDirectory ? EISDIR : EINVAL);
            const auto number = static_cast<std::int64_t>(i) + 1;
            const std::int64_t size = LayoutOf(*sums_).SizeOf(number);
            if (info.size != size) return Fail(DamagedPieceMessage(name));
            pieces_.push_back({name, size});
        }
        return 0;
    }

    // A set folder that the join may not write in (a read-only disc, or a
    // join into another folder, which leaves the set as it is) has its
    // rebuild done in a work folder in the output folder.
    std::string RebuildParent() const {
        if (request_.outputDir.empty() && ctx_.files.CheckWriteAccess(request_.workDir).ok())
            return {};
        return OutputFolder();
    }

    // With recovery volumes, pieces missing or of the wrong size are
    // rebuilt first; then every piece must be there and of its size.
    int RebuildIfIncomplete(const std::string& workParent) {
        if (!sums_->recovery.empty()) {
            rebuild_.emplace(ctx_, *sums_, piecesFolder_, workParent);
            if (rebuild_->LooksIncomplete()) {
                rebuilt_ = true;
                if (rebuild_->Rebuild() != 0) return 1;
                piecesFolder_ = rebuild_->piecesFolder();
            }
        }
        return CheckPiecesAgainstSums();
    }

    // A set with volumes on several media: everything gathered into a
    // work folder of the output folder first, so that what is lost can
    // be rebuilt there; the join then reads the copies as a set in one
    // folder.
    int GatherMedia() {
        gathered_ = std::make_unique<WorkFolder>(ctx_.files, OutputFolder());
        if (!gathered_->made()) return Fail(kMsgCannotCreate, OutputFolder(), gathered_->error());
        switch (GatherFromMedia(ctx_, *sums_, request_.workDir, gathered_->path())) {
            case GatherResult::kGathered:
                break;
            case GatherResult::kFailed:
                return 1;
            case GatherResult::kInterrupted:
                ShowAlways(ctx_.notices, kMsgJoinInterrupted);
                return 1;
        }
        ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
        onMedia_ = false;
        checkEachPiece_ = ctx_.joinedSink != nullptr;
        piecesFolder_ = gathered_->path();
        // The gathered copies are the join's own: rebuilt where they are.
        return RebuildIfIncomplete({});
    }

    // Only a join into a file of its own can start again: bytes that went
    // out into a stream, or pieces on media already taken out, cannot.
    bool CanRebuildDamaged() const {
        return sums_ && rebuild_ && rebuild_->HasVolumes() && !rebuilt_ && !ctx_.joinedSink &&
               !checkEachPiece_ && !joinedDigest_;
    }

    // Every piece's digest, as the join took them.
    std::vector<Sha256Digest> PieceDigests() {
        if (spreadDigests_) return *spreadDigests_;
        std::vector<Sha256Digest> found;
        for (const std::int64_t index : digests_) found.push_back(digester_->Wait(index));
        return found;
    }
    std::vector<Sha256Digest> ExpectedDigests() const {
        std::vector<Sha256Digest> expected;
        for (const PieceDigest& piece : sums_->pieces) expected.push_back(piece.digest);
        return expected;
    }

    // The joined file holds a damaged piece and goes; the pieces are
    // rebuilt and the file is created anew.
    int RebuildDamaged(const std::vector<Sha256Digest>& digests) {
        rebuilt_ = true;
        (void)joined_->Close();
        (void)ctx_.files.Delete(temporaryPath_);
        joined_.reset();
        if (rebuild_->Rebuild(&digests) != 0) return 1;
        piecesFolder_ = rebuild_->piecesFolder();
        pieces_.clear();
        digests_.clear();
        spreadDigests_.reset();
        digester_.reset();
        checked_ = 0;
        closed_ = false;
        transfers_ = true;
        outcome_.pieces = 0;
        outcome_.bytes = 0;
        ctx_.progress.bytesDone.store(0, std::memory_order_relaxed);
        if (CheckPiecesAgainstSums() != 0) return 1;
        return OpenOutput();
    }

    int CheckKey(const std::string& key) {
        switch (CheckPassword(key, *sums_->password)) {
            case PasswordVerdict::kMatches:
                return 0;
            case PasswordVerdict::kDiffers:
                return Fail(kMsgWrongPassword);
            case PasswordVerdict::kCannotCompute:
                break;
        }
        return Fail(kMsgCannotCheckPassword);
    }

    // A set from an older program, without a checksum file: its sizes
    // decide whether it is whole.
    int CheckPiecesBySize() {
        const SizeRuleScan scan = ScanBySizeRule(ctx_.files, request_.workDir, record_);
        // A FIFO would stall the join and a device would fill the disk.
        if (!scan.irregularName.empty()) return Fail(kMsgCannotOpen);
        // The first piece that is not there is named.
        if (scan.incomplete) return Fail(kMsgCannotOpen, scan.missingName, ENOENT);
        if (!scan.wrongSize.empty()) {
            const auto first = static_cast<std::size_t>(scan.wrongSize.front() - 1);
            return Fail(DamagedPieceMessage(scan.names[first]));
        }
        for (std::size_t i = 0; i < scan.names.size(); ++i) {
            pieces_.push_back({scan.names[i], scan.sizes[i]});
        }
        return 0;
    }

    int JoinPieces() {
        // Into a file of its own, with every piece there and its size known
        // from the checksum file: the pieces are appended side by side, each
        // at its place.
        if (sums_ && (!cipher_ || cipher_->precomputed()) && !joinedDigest_ && !checkEachPiece_ &&
            joined_ && joined_->CanWriteAt()) {
            return SpreadPieces();
        }
        BlockPool pool(kPoolBlocks, static_cast<std::size_t>(ctx_.blockSize));
        // The digest threads hash the very blocks that are written, read
        // once: what goes out is what was checked.
        if (sums_ || joinedDigest_) digester_.emplace();
        for (std::size_t i = 0; i < pieces_.size() || NextPieceOnMedia(); ++i) {
            if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
            if (onMedia_ && WaitForMedium(i) != 0) return 1;
            // Into a stream, nothing of a piece goes out before the one
            // ahead of it matched.
            if (ctx_.joinedSink && sums_ && CheckStreamedPieces(i) != 0) return 1;
            const Piece& piece = pieces_[i];
            const std::string path = piecesFolder_ + piece.name;
            OpenResult<ReadableFile> opened = ctx_.files.OpenExisting(path);
            if (!opened.ok()) return Fail(kMsgCannotOpen, piece.name, opened.error);
            if (CopyPiece(*opened.file, piece, pool) != 0) return 1;
            const IoStatus closed = opened.file->Close();
            if (!closed.ok()) return Fail(kMsgCannotClose, piece.name, closed.error);
            // The whole file's digest takes every piece as one stream.
            if (sums_ && digester_) digests_.push_back(digester_->EndPiece());
            ++outcome_.pieces;
        }
        return 0;
    }

    // The pieces before `end`, all written into the stream, against the
    // checksum file: each digest waited for.
    int CheckStreamedPieces(std::size_t end) {
        for (; checked_ < end && checked_ < digests_.size(); ++checked_) {
            if (digester_->Wait(digests_[checked_]) == sums_->pieces[checked_].digest) continue;
            return Fail(DamagedPieceMessage(sums_->pieces[checked_].name));
        }
        return 0;
    }

    // Each piece on a thread of its own. A piece that fails stops the
    // pieces after it, and the first failure in piece order is told.
    int SpreadPieces() {
        // Each thread's buffer: the job's block, up to what stays in the
        // processor's cache.
        const auto buffer =
            std::clamp<std::int64_t>(ctx_.blockSize, 1, static_cast<std::int64_t>(kCrewBufferSize));
        JoinedPieces pieces({ctx_.files, piecesFolder_, *joined_, record_.fileName,
                             cipher_ ? &*cipher_ : nullptr, ctx_.progress.bytesDone,
                             ctx_.progress.cancelled, static_cast<std::size_t>(buffer)});
        std::int64_t offset = 0;
        for (const Piece& piece : pieces_) {
            if (!pieces.Add(piece.name, offset, piece.size)) break;
            offset += piece.size;
        }
        const PieceFailure* failed = pieces.Finish();
        outcome_.pieces = pieces.joinedPieces();
        outcome_.bytes = pieces.joinedBytes();
        if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
        if (failed == nullptr) {
            spreadDigests_ = pieces.Digests();
            return 0;
        }
        ReportPieceFailure(ctx_, *failed, joined_.get());
        if (failed->write) closed_ = true;
        return 1;
    }

    // A set on several media without a checksum file: its pieces are
    // known one at a time, and the first shorter than the first ends it.
    bool NextPieceOnMedia() {
        if (!mediaNames_ || mediaEnded_) return false;
        if (!pieces_.empty()) mediaNames_->Advance();
        pieces_.push_back({mediaNames_->name(), -1});
        return true;
    }

    // Until piece `i` is in the removable folder, the user is asked for
    // the medium that holds it; no answer stops the join.
    int WaitForMedium(std::size_t i) {
        Piece& piece = pieces_[i];
        const std::string path = request_.workDir + piece.name;
        FileInfo info = ctx_.files.Stat(path);
        while (!info.exists()) {
            std::string ask = kMsgPieceNotInDrive;
            ask += "\n";
            ask += piece.name;
            ask += "\n";
            ask += kMsgNextFloppy;
            if (!ctx_.notices.AskForMedium(NoticeOwner::Job, ask)) {
                if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
                return Fail(kMsgCannotOpen, piece.name, info.error);
            }
            if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
            info = ctx_.files.Stat(path);
        }
        if (!info.isRegular) return Fail(kMsgCannotOpen, piece.name, kNotRegularFileError);
        if (piece.size < 0) {
            // Without digests the sizes decide, as for a set in one folder.
            const std::int64_t first = i == 0 ? info.size : pieces_.front().size;
            if (info.size > first) return Fail(DamagedPieceMessage(piece.name));
            mediaEnded_ = info.size < first || first == 0;
            piece.size = info.size;
        } else if (info.size != piece.size) {
            return Fail(DamagedPieceMessage(piece.name));
        }
        return 0;
    }

    int Interrupted() {
        interrupted_ = true;
        return 1;
    }

    // Reads the piece once: the bytes as stored go to the digest threads,
    // and (deciphered into another block, since those threads may still be
    // reading them) to the joined file.
    int CopyPiece(ReadableFile& file, const Piece& piece, BlockPool& pool) {
        const auto blockSize = static_cast<std::int64_t>(pool.blockSize());
        // With digests the piece's size is known: no read is spent to find
        // its end, and a piece grown since is read no further.
        const bool sized = digester_.has_value();
        std::int64_t pieceBytes = 0;
        // Plain bytes that no digest thread needs to see: the system moves
        // them itself where it can.
        while (!cipher_ && !digester_ && transfers_) {
            std::int64_t want = blockSize;
            if (sized) want = std::min(want, piece.size - pieceBytes);
            if (want == 0) return 0;
            if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
            const TransferResult moved = out_->TransferFrom(file, want);
            Joined(moved.count);
            pieceBytes += moved.count;
            if (moved.error != 0) return WriteFailed(moved.error);
            if (moved.unsupported) {
                transfers_ = false;  // and Read and Write go on from here
            } else if (moved.count == 0) {
                if (sized) return Fail(DamagedPieceMessage(piece.name));
                return 0;
            }
        }
        for (;;) {
            std::int64_t want = blockSize;
            if (sized) want = std::min(want, piece.size - pieceBytes);
            if (want == 0) break;
            if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
            if (digester_ && checkEachPiece_ && CheckHashedPieces() != 0) return 1;
            std::shared_ptr<char> stored = pool.Acquire();
            const ReadResult read = file.Read(stored.get(), want);
            if (!read.ok()) return Fail(kMsgReadError, piece.name, read.error);
            if (read.count == 0) break;
            pieceBytes += read.count;
            const char* out = stored.get();
            std::shared_ptr<char> plain;
            if (digester_) {
                digester_->Add(stored, stored.get(), static_cast<std::size_t>(read.count));
                if (cipher_) {
                    plain = pool.Acquire();
                    cipher_->DecryptInto(stored.get(), plain.get(), read.count);
                    out = plain.get();
                }
            } else if (cipher_) {
                cipher_->Decrypt(stored.get(), read.count);
            }
            const IoStatus written = out_->Write(out, read.count);
            if (!written.ok()) {
                ctx_.progress.bytesDone.fetch_add(read.count, std::memory_order_relaxed);
                return WriteFailed(written.error);
            }
            Joined(read.count);
        }
        // Shorter than when it was looked at: changed since.
        if (sized && pieceBytes != piece.size) return Fail(DamagedPieceMessage(piece.name));
        return 0;
    }

    int WriteFailed(int error) {
        // A stream's write gives up when the user stops the job: no failure.
        if (ctx_.progress.cancelled.load(std::memory_order_relaxed)) return Interrupted();
        if (ctx_.joinedSink) return Fail(kMsgWriteError, OutputName(), error);
        ReportWriteFailure(ctx_, *joined_, record_.fileName, error);
        closed_ = true;
        return 1;
    }

    void Joined(std::int64_t bytes) {
        ctx_.progress.bytesDone.fetch_add(bytes, std::memory_order_relaxed);
        outcome_.bytes += bytes;
    }

    // Every piece matched, in order and of its size: the joined file is the
    // file that was split. One that does not holds nothing of value; it is
    // removed, and the pieces stay for another try.
    int CheckDigests() {
        const std::size_t count = spreadDigests_ ? spreadDigests_->size() : digests_.size();
        for (; checked_ < count; ++checked_) {
            const Sha256Digest found =
                spreadDigests_ ? (*spreadDigests_)[checked_] : digester_->Wait(digests_[checked_]);
            if (found == sums_->pieces[checked_].digest) continue;
            return FailDamaged(sums_->pieces[checked_].name);
        }
        return 0;
    }

    // A piece, or the whole file, that does not match: the joined file
    // holds nothing of value and goes; a stream cannot be taken back.
    int FailDamaged(const std::string& name) {
        std::string message = DamagedPieceMessage(name);
        if (!ctx_.joinedSink) {
            (void)joined_->Close();
            closed_ = true;
            (void)ctx_.files.Delete(temporaryPath_);
            message += "\n";
            message += kMsgPiecesKept;
        }
        return Fail(message);
    }

    // While a stream goes out, or the media change: each piece whose digest
    // is ready is checked, so that a damaged one stops the join within a
    // block or so of its end, and the hashing never holds up the copy.
    int CheckHashedPieces() {
        for (; checked_ < digests_.size() && digester_->Ready(digests_[checked_]); ++checked_) {
            if (digester_->Wait(digests_[checked_]) == sums_->pieces[checked_].digest) continue;
            std::string message = DamagedPieceMessage(sums_->pieces[checked_].name);
            if (!ctx_.joinedSink) {
                message += "\n";
                message += kMsgPiecesKept;
            }
            return Fail(message);
        }
        return 0;
    }

    // The digest of the whole joined file, which another splitter's
    // checksum file may give in place of the pieces'.
    int CheckJoinedDigest() {
        if (digester_->Wait(digester_->EndPiece()) == *joinedDigest_) return 0;
        return FailDamaged(record_.fileName);
    }

    // The joined file is whole, on stable storage and under its name. The
    // set goes as far as each of its files proves to be what the set
    // says; a piece that stays (a read-only disc, a folder of someone
    // else's, other bytes than listed) keeps the files that describe the
    // set, and the join still succeeds: its file is whole.
    void DeleteSet() {
        SetDeletion set;
        set.folder = request_.workDir;
        // Another splitter's set has no files of ours beside it.
        if (!partSet_) set.setFile = request_.targetName;
        // Pieces read from a work folder were not read where they go from.
        const bool readHere = piecesFolder_ == request_.workDir;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            SetDeletion::Piece piece{pieces_[i].name, pieces_[i].size, std::nullopt, readHere};
            if (sums_ && i < sums_->pieces.size()) piece.digest = sums_->pieces[i].digest;
            set.pieces.push_back(std::move(piece));
        }
        if (sums_ && !partSet_) {
            set.recovery = sums_->recovery;
            set.checksumFile = true;
        }
        if (rebuild_) set.madeByJoin = rebuild_->backups();
        DeleteJoinedSet(ctx_, set);
    }

    // After a failure: the joined file is closed (DropTemporary then
    // removes it: a part of the file is of no use, and the pieces are all
    // still there).
    void Abandon() {
        if (interrupted_) ShowAlways(ctx_.notices, kMsgJoinInterrupted);
        if (ctx_.joinedSink || closed_ || !joined_) return;
        closed_ = true;
        const IoStatus closed = joined_->Close();
        if (!closed.ok()) ReportFileError(ctx_, kMsgCannotClose, record_.fileName, closed.error);
    }

    // Whatever made the join fail, what it wrote goes; only a whole,
    // checked file is ever named.
    void DropTemporary() {
        if (ctx_.joinedSink || !joined_ || named_) return;
        if (!closed_) (void)joined_->Close();
        closed_ = true;
        (void)ctx_.files.Delete(temporaryPath_);
    }

    EngineContext& ctx_;
    const JobRequest& request_;
    JobOutcome outcome_;
    SetFileRecord record_;
    bool numbered_ = true;
    std::optional<ChecksumRecord> sums_;
    std::vector<Piece> pieces_;
    std::unique_ptr<WritableFile> joined_;  // the joined file, when not a stream
    std::string temporaryPath_;             // its name until it is whole
    bool named_ = false;                    // under its own name: the join's result
    WritableFile* out_ = nullptr;           // where the joined bytes go
    bool closed_ = false;
    bool partSet_ = false;  // another splitter's NAME.001, ...
    bool onMedia_ = false;  // each piece looked for in the drive as it comes
    // Where the pieces are read: the set's folder, or a work folder with
    // rebuilt or gathered pieces.
    std::string piecesFolder_;
    std::optional<PieceRebuild> rebuild_;
    bool rebuilt_ = false;                  // par2 has run: no second rebuild
    std::unique_ptr<WorkFolder> gathered_;  // a set from media, copied
    bool checkEachPiece_ = false;           // each piece's digest as soon as it is ready
    std::size_t checked_ = 0;               // pieces whose digests have matched
    bool interrupted_ = false;
    std::optional<Sha256Digest> joinedDigest_;
    std::optional<PieceSequence> mediaNames_;  // pieces on media, without digests
    bool mediaEnded_ = false;
    bool deleting_ = false;
    bool transfers_ = true;  // the system may still move plain bytes itself
    std::optional<KeystreamCipher> cipher_;
    std::optional<PieceDigester> digester_;
    std::vector<std::int64_t> digests_;  // the digester's index of each piece
    // Each piece's digest when the pieces went side by side.
    std::optional<std::vector<Sha256Digest>> spreadDigests_;
};

}  // namespace

JobOutcome RunJoin(EngineContext& ctx) {
    return Joiner(ctx).Run();
}

}  // namespace cleavix
