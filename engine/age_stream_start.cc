#include "engine/age_stream_start.h"

#include "engine/piece_names.h"
#include "read_up_to.h"

namespace cleavix {

bool FileStartsAsAge(FileSystem& files, const std::string& path) {
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    if (!opened.ok()) return false;
    std::string start(kAgeVersionLine.size(), '\0');
    const auto size = static_cast<std::int64_t>(start.size());
    const ReadResult read = ReadUpTo(*opened.file, 0, start.data(), size);
    (void)opened.file->Close();  // read only; what was read is all that counts
    return read.ok() && read.count == size && start == kAgeVersionLine;
}

std::string AgePlainNameOf(const std::string& storedName,
                           const std::optional<std::string>& checksumName) {
    std::string name;
    if (checksumName) {
        name = *checksumName;
    } else {
        constexpr std::string_view kEnd = ".age";
        name = storedName;
        if (name.size() > kEnd.size() &&
            name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd.data()) == 0) {
            name.resize(name.size() - kEnd.size());
        }
    }
    if (!IsAcceptableName(name)) return {};
    return name;
}

}  // namespace cleavix
