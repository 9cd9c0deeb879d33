#pragma once
// The source a split reads: a regular file, measured when it is opened so
// that a change under the split is seen at its end, or a pipe the front end
// hands in, whose size is known only when it ends.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/status.h"
#include "engine/engine_context.h"

namespace cleavix {

struct SplitSource {
    std::string path;
    std::string name;  // the source as the user knows it
    std::unique_ptr<ReadableFile> owned;
    // The age stream sealed from the source, read in its place; `file`
    // is then this, and start.size the stream's size.
    std::unique_ptr<ReadableFile> sealed;
    ReadableFile* file = nullptr;
    bool streaming = false;  // a pipe
    FileInfo start;          // the file when it was opened
    // The file's own size when the split cuts the age stream sealed from it.
    std::optional<std::int64_t> plainSize;
    // The permission bits of the pieces and set files.
    unsigned pieceMode = kDefaultFileMode;
};

// Opens the request's source into `source`, or says why it cannot.
[[nodiscard]] Status OpenSplitSource(EngineContext& ctx, SplitSource* source);

// Whether the file is no longer as it was measured at the start: another
// size or modification time, or not every byte of it read (`bytesRead`).
bool SplitSourceChanged(EngineContext& ctx, const SplitSource& source, std::int64_t bytesRead);

}  // namespace cleavix
