#include "split_source.h"

#include <cerrno>

#include "engine/messages.h"
#include "engine_files.h"

namespace cleavix {

Status OpenSplitSource(EngineContext& ctx, SplitSource* source) {
    const JobRequest& request = ctx.request;
    if (ctx.sourceStream != nullptr) {
        // A pipe: nothing to measure, nothing that could change under
        // the split, and no permission bits of its own to pass on.
        source->streaming = true;
        source->file = ctx.sourceStream;
        source->name.assign(1, '-');  // not = "-", where gcc 12 sees an overlap (-Wrestrict)
        source->pieceMode = request.pieceMode.value_or(kDefaultFileMode) & 0777;
        return {};
    }
    source->path = ctx.sourcePath.empty() ? request.workDir + request.targetName : ctx.sourcePath;
    // An archive made for the job lies in a folder the user never saw;
    // it is known by the name the set file records.
    source->name = ctx.sourcePath.empty() ? source->path : request.targetName;
    // A folder opens for reading on this system, but it is no file.
    const FileInfo info = ctx.files.Stat(source->path);
    if (info.isDirectory) return FileFailure(kMsgCannotOpen, source->name, EISDIR);
    OpenResult<ReadableFile> opened = ctx.files.OpenExisting(source->path);
    if (!opened.ok()) return FileFailure(kMsgCannotOpen, source->name, opened.error);
    source->owned = std::move(opened.file);
    source->file = source->owned.get();
    source->start = info;
    // Whoever may not read the source may not read its pieces either.
    const unsigned sourceMode = info.exists() ? info.mode : kDefaultFileMode;
    source->pieceMode = request.pieceMode.value_or(sourceMode) & 0777;
    return {};
}

bool SplitSourceChanged(EngineContext& ctx, const SplitSource& source, std::int64_t bytesRead) {
    if (source.streaming) return false;
    const FileInfo now = ctx.files.Stat(source.path);
    if (!now.exists() || now.size != source.plainSize.value_or(source.start.size) ||
        now.modifiedNs != source.start.modifiedNs) {
        return true;
    }
    return ctx.request.pieceSize > 0 && bytesRead != source.start.size;
}

}  // namespace cleavix
