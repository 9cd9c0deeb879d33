#include "workers/set_preview.h"

#include <algorithm>

#include "common/path_helpers.h"
#include "engine/part_set.h"
#include "engine/set_scan.h"

namespace cleavix {

bool IsNumberedPartSet(const std::string& path) {
    return IsFirstPartName(BaseName(path));
}

SetPreview PreviewSet(FileSystem& files, const std::string& setFilePath, bool onMedia) {
    SetPreview preview;
    const std::string folder = DirectoryPart(setFilePath);
    if (IsNumberedPartSet(setFilePath)) {
        preview.totalBytes = ScanPartSet(files, folder, BaseName(setFilePath)).bytes;
        return preview;
    }
    const SetFileRead set = ReadSetFile(files, setFilePath);
    preview.status = set.status;
    preview.error = set.error;
    if (set.status != SetReadStatus::kRead && set.status != SetReadStatus::kMalformed)
        return preview;
    preview.noPassword = set.record.noPassword;
    preview.totalBytes =
        onMedia ? std::max<std::int64_t>(0, ChecksumJoinedSize(files, folder, set.record))
                : ScanSet(files, folder, set.record).bytes;
    return preview;
}

}  // namespace cleavix
