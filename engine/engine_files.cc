#include "engine_files.h"

#include <cerrno>

#include "engine/messages.h"
#include "piece_failure.h"

namespace cleavix {

std::string SplitOutputFolder(const EngineContext& ctx) {
    // The settings hold the root as it was read, which may be an older or
    // hand-edited file's empty or slash-less one.
    return ctx.request.destination == Destination::kFloppyRoot
               ? FloppyRootFolder(ctx.settings.floppyRoot)
           : !ctx.request.outputDir.empty() ? ctx.request.outputDir
                                            : ctx.request.workDir;
}

Status FileFailure(const char* message, const std::string& name, int error) {
    return Status::Failed(message, FailureDetail{name, error});
}

Status WriteFailure(WritableFile& file, const std::string& name, int error) {
    Status failed = FileFailure(kMsgWriteError, name, error);
    const IoStatus closed = file.Close();
    if (!closed.ok())
        failed.Then({NoticeKind::kError, kMsgCannotClose, FailureDetail{name, closed.error}});
    return failed;
}

Status FinishFile(WritableFile& file, const std::string& name, bool sync) {
    const IoStatus stored = sync ? file.Sync() : file.Flush();
    if (!stored.ok()) return WriteFailure(file, name, stored.error);
    const IoStatus closed = file.Close();
    if (!closed.ok()) return FileFailure(kMsgCannotClose, name, closed.error);
    return {};
}

Status SyncFolderNames(FileSystem& files, const std::string& folder) {
    const IoStatus synced = files.SyncFolder(folder);
    // Some file systems cannot sync a folder at all; they write entries
    // with the data.
    if (synced.ok() || synced.error == EINVAL || synced.error == ENOTSUP) return {};
    return FileFailure(kMsgWriteError, folder, synced.error);
}

Status PieceFailureStatus(const PieceFailure& failure, WritableFile* written) {
    Status failed;
    if (failure.write && written != nullptr) {
        failed = WriteFailure(*written, failure.name, failure.error);
    } else if (failure.error != 0) {
        failed = Status::Failed(failure.message, FailureDetail{failure.name, failure.error});
    } else {
        failed = Status::Failed(failure.message);
    }
    if (failure.closeError != 0)
        failed.Then(
            {NoticeKind::kError, kMsgCannotClose, FailureDetail{failure.name, failure.closeError}});
    return failed;
}

bool IsMediumFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

}  // namespace cleavix
