#include "join_output.h"

#include <cerrno>

#include "common/translation.h"
#include "engine/messages.h"
#include "engine_files.h"

namespace cleavix {

Status JoinOutput::Create(const std::string& name, unsigned mode,
                          std::optional<std::int64_t> needed) {
    name_ = name;
    const std::string& folder = JoinOutputFolder(ctx_.request);
    // What a join killed here before left is in the way of no one.
    ctx_.files.RemoveAbandonedTemporaries(folder);
    if (ctx_.files.Lstat(FinalPath()).exists()) return Fail(kMsgCannotCreate, EEXIST);
    // The joined size is known before the first byte is written: a disk
    // too small says so at once instead of after filling up.
    if (needed) {
        const SpaceInfo space = ctx_.files.FreeSpace(folder);
        if (space.ok() && space.freeBytes < *needed) {
            return Status::Failed(
                FillNumbers(kMsgNoRoomPattern, {(*needed + 999) / 1000, space.freeBytes / 1000}));
        }
    }
    OpenResult<WritableFile> created =
        ctx_.files.CreateTemporary(folder, name_, mode, &temporaryPath_);
    if (!created.ok()) return Fail(kMsgCannotCreate, created.error);
    joined_ = std::move(created.file);
    out_ = joined_.get();
    named_ = false;
    return {};
}

std::string JoinOutput::FinalPath() const {
    return JoinOutputFolder(ctx_.request) + name_;
}

Status JoinOutput::Fail(const char* message, int error) const {
    return FileFailure(message, name_, error);
}

Status JoinOutput::WriteFailed(int error) {
    if (isStream()) return FileFailure(kMsgWriteError, shownName(), error);
    closed_ = true;
    return WriteFailure(*joined_, name_, error);
}

Status JoinOutput::PieceFailed(const PieceFailure& failure) {
    if (failure.write) closed_ = true;
    return PieceFailureStatus(failure, joined_.get());
}

// A stream is handed on, not closed: its owner closes it.
Status JoinOutput::Finish() {
    if (!isStream()) return Name();
    const IoStatus flushed = out_->Flush();
    if (!flushed.ok()) return FileFailure(kMsgWriteError, shownName(), flushed.error);
    return {};
}

// The joined file, whole and checked, on stable storage and then under its
// name; the lock on the temporary holds until it is named.
Status JoinOutput::Name() {
    // A file system that keeps no such time (or refuses it) leaves the
    // time of the join: the file is whole, and that is what counts.
    if (time_) (void)joined_->SetModifiedTime(*time_);
    const IoStatus synced = joined_->Sync();
    if (!synced.ok()) {
        closed_ = true;
        return WriteFailure(*joined_, name_, synced.error);
    }
    const IoStatus named = ctx_.files.RenameNoReplace(temporaryPath_, FinalPath());
    if (!named.ok()) return Fail(kMsgCannotCreate, named.error);
    named_ = true;
    closed_ = true;
    const IoStatus closed = joined_->Close();
    if (!closed.ok()) {
        // Named, yet not known to be whole: it goes as a failed join's.
        named_ = false;
        temporaryPath_ = FinalPath();
        return Fail(kMsgCannotClose, closed.error);
    }
    return SyncFolderNames(ctx_.files, JoinOutputFolder(ctx_.request));
}

void JoinOutput::Discard() {
    if (isStream()) return;
    (void)joined_->Close();
    closed_ = true;
    (void)ctx_.files.Delete(temporaryPath_);
}

void JoinOutput::Remove() {
    (void)joined_->Close();
    (void)ctx_.files.Delete(temporaryPath_);
    joined_.reset();
    out_ = nullptr;
    closed_ = false;
}

// A part of the file is of no use, and the pieces are all still there:
// Drop then removes it.
Status JoinOutput::Abandon() {
    if (isStream() || closed_ || !joined_) return {};
    closed_ = true;
    const IoStatus closed = joined_->Close();
    if (!closed.ok()) return Fail(kMsgCannotClose, closed.error);
    return {};
}

// Only a whole, checked file is ever named.
void JoinOutput::Drop() {
    if (isStream() || !joined_ || named_) return;
    if (!closed_) (void)joined_->Close();
    closed_ = true;
    (void)ctx_.files.Delete(temporaryPath_);
}

}  // namespace cleavix
