#include "workers/set_preview.h"

#include <algorithm>

#include "common/path_helpers.h"
#include "engine/age_stream_start.h"
#include "engine/part_set.h"
#include "engine/set_scan.h"
#include "engine/set_sequence.h"

namespace cleavix {

bool IsNumberedPartSet(const std::string& path) {
    return IsFirstPartName(BaseName(path));
}

SetPreview PreviewSet(FileSystem& files, const std::string& setFilePath, bool onMedia) {
    SetPreview preview;
    const std::string folder = DirectoryPart(setFilePath);
    if (IsNumberedPartSet(setFilePath)) {
        const PartSetScan parts = ScanPartSet(files, folder, BaseName(setFilePath));
        preview.joinedName = parts.joinedName;
        preview.totalBytes = parts.bytes;
        preview.pieces = static_cast<std::int64_t>(parts.names.size());
        if (!parts.sizes.empty()) preview.pieceBytes = parts.sizes.front();
        return preview;
    }
    const SetFileRead set = ReadSetFile(files, setFilePath);
    preview.status = set.status;
    preview.error = set.error;
    if (set.status != SetReadStatus::kRead && set.status != SetReadStatus::kMalformed)
        return preview;
    preview.noPassword = set.record.noPassword;
    preview.joinedName = set.record.fileName;
    const std::string firstPiece = folder + SetSequence(set.record).name();
    preview.ageStream = preview.noPassword && FileStartsAsAge(files, firstPiece);
    if (preview.ageStream) {
        preview.decipheredName =
            AgePlainNameOf(preview.joinedName, ChecksumAgePlainName(files, folder, set.record));
    }
    if (onMedia) {
        preview.totalBytes =
            std::max<std::int64_t>(0, ChecksumJoinedSize(files, folder, set.record));
        return preview;
    }
    const SetScan scan = ScanSet(files, folder, set.record);
    preview.totalBytes = scan.bytes;
    preview.pieces = scan.pieces;
    const FileInfo first = files.Stat(firstPiece);
    if (scan.pieces > 0 && first.exists()) preview.pieceBytes = first.size;
    return preview;
}

}  // namespace cleavix
