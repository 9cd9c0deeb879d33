#include "engine_files.h"

#include <cerrno>

#include "engine/messages.h"

namespace cleavix {

std::string SplitOutputFolder(const EngineContext& ctx) {
    // The settings hold the root as it was read, which may be an older or
    // hand-edited file's empty or slash-less one.
    return ctx.request.destination == Destination::FloppyRoot
               ? FloppyRootFolder(ctx.settings.floppyRoot)
           : !ctx.request.outputDir.empty() ? ctx.request.outputDir
                                            : ctx.request.workDir;
}

void ReportFileError(EngineContext& ctx, const char* message, const std::string& name, int error) {
    ShowError(ctx.notices, ctx.settings, message, FailureDetail{name, error});
}

void ReportWriteFailure(EngineContext& ctx, WritableFile& file, const std::string& name,
                        int error) {
    ReportFileError(ctx, kMsgWriteError, name, error);
    const IoStatus closed = file.Close();
    if (!closed.ok()) ReportFileError(ctx, kMsgCannotClose, name, closed.error);
}

int FinishWrittenFile(EngineContext& ctx, WritableFile& file, const std::string& name, bool sync) {
    const IoStatus stored = sync ? file.Sync() : file.Flush();
    if (!stored.ok()) {
        ReportWriteFailure(ctx, file, name, stored.error);
        return 1;
    }
    const IoStatus closed = file.Close();
    if (!closed.ok()) {
        ReportFileError(ctx, kMsgCannotClose, name, closed.error);
        return 1;
    }
    return 0;
}

bool IsMediumFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

int SyncFolderEntries(EngineContext& ctx, const std::string& folder) {
    const IoStatus synced = ctx.files.SyncFolder(folder);
    // Some file systems cannot sync a folder at all; they write entries
    // with the data.
    if (synced.ok() || synced.error == EINVAL || synced.error == ENOTSUP) return 0;
    ReportFileError(ctx, kMsgWriteError, folder, synced.error);
    return 1;
}

}  // namespace cleavix
