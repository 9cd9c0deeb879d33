#include "set_total.h"

#include <algorithm>

#include "common/path_helpers.h"
#include "engine/part_set.h"
#include "engine/set_reader.h"
#include "engine/set_scan.h"

namespace cleavix::cli {

std::int64_t SetPiecesTotal(FileSystem& files, const std::string& setFilePath, bool onMedia) {
    if (IsFirstPartName(BaseName(setFilePath)))
        return ScanPartSet(files, DirectoryPart(setFilePath), BaseName(setFilePath)).bytes;
    const SetFileRead set = ReadSetFile(files, setFilePath);
    if (set.status != SetReadStatus::Read && set.status != SetReadStatus::Malformed) return 0;
    if (onMedia)
        return std::max<std::int64_t>(
            0, ChecksumJoinedSize(files, DirectoryPart(setFilePath), set.record));
    return ScanSet(files, DirectoryPart(setFilePath), set.record).bytes;
}

}  // namespace cleavix::cli
