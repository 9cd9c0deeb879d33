#include "split_checksum.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "engine/messages.h"
#include "engine_files.h"

namespace cleavix {

void SplitChecksumFile::BeginPasswordCheck() {
    passwordCheck_ = RunAside([&key = job_.key] { return MakePasswordCheck(key); });
}

std::int64_t SplitChecksumFile::Bytes(SplitRoute& route) {
    const std::optional<std::string>& text = Text(route);
    return text ? static_cast<std::int64_t>(text->size()) : 0;
}

const std::optional<std::string>& SplitChecksumFile::Text(SplitRoute& route) {
    if (!built_) text_ = Build(route);
    built_ = true;
    return text_;
}

// Nothing when the password check could not be made: without it the file
// could not prove the password.
std::optional<std::string> SplitChecksumFile::Build(SplitRoute& route) {
    ChecksumRecord record;
    record.pieceSize = job_.request.pieceSize;
    record.joinedSize = job_.outcome.bytes;
    // Whose file it is, so that a join never takes it for a later set's of
    // the same piece names; and the time the joined file takes back. A
    // pipe has no time of its own.
    record.joinedName = job_.request.targetName;
    record.agePlainName = job_.agePlainName;
    if (!job_.source.streaming) record.sourceModifiedNs = job_.source.start.modifiedNs;
    if (passwordCheck_.valid()) {
        std::optional<PasswordCheck> check = passwordCheck_.get();
        if (!check) return std::nullopt;
        record.password = *check;
    }
    PieceSequence names = job_.FirstNames();
    for (const Sha256Digest& digest : route.Digests()) {
        record.pieces.push_back({names.name(), digest});
        names.Advance();
    }
    record.recovery = job_.recovery.files;
    return BuildChecksumText(record);
}

Status SplitChecksumFile::Write(SplitRoute& route, const std::function<Status()>& full) {
    if (!Text(route)) return job_.Fail(kMsgWriteError, kChecksumFileName, ENOMEM);
    for (;;) {
        SplitStep written = WriteOnce();
        if (written.turn != SplitStep::Turn::kRewrite) return std::move(written.status);
        if (Status room = full(); !room.ok()) return room;
    }
}

// A failure, or a rewrite when the removable medium was found full, the
// partial file gone.
SplitStep SplitChecksumFile::WriteOnce() {
    const bool floppy = job_.floppy;
    const std::string& text = *text_;
    const std::string path = job_.folder + kChecksumFileName;
    OpenResult<WritableFile> out = job_.ctx.files.CreateNew(path, job_.source.pieceMode);
    if (!out.ok()) {
        Status failed = job_.Fail(kMsgCannotCreate, kChecksumFileName, out.error);
        if (floppy && IsMediumFull(out.error)) return SplitStep::Rewrite(std::move(failed));
        return failed;
    }
    job_.made.push_back(kChecksumFileName);
    // A file cut short is this job's own and would only mislead a join;
    // one that cannot be deleted is met by the next split's check.
    IoStatus stored = out.file->Write(text.data(), static_cast<std::int64_t>(text.size()));
    if (stored.ok()) stored = floppy ? out.file->Sync() : out.file->Flush();
    if (!stored.ok()) {
        if (floppy && IsMediumFull(stored.error)) {
            (void)out.file->Close();  // it goes; a close on a full medium says nothing new
            (void)job_.ctx.files.Delete(path);
            job_.made.pop_back();
            return SplitStep::Rewrite(job_.Fail(kMsgWriteError, kChecksumFileName, stored.error));
        }
        Status failed = WriteFailure(*out.file, kChecksumFileName, stored.error);
        (void)job_.ctx.files.Delete(path);
        return failed;
    }
    const IoStatus closed = out.file->Close();
    if (!closed.ok()) {
        (void)job_.ctx.files.Delete(path);
        return job_.Fail(kMsgCannotClose, kChecksumFileName, closed.error);
    }
    return {};
}

}  // namespace cleavix
