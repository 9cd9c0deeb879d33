#include "platform/installation_config.h"

#include <cstring>

namespace cleavix {

FallbackKey LoadFallbackKey(FileSystem& files, const std::string& dataFolder) {
    const std::string path = dataFolder + kInstallConfigName;
    OpenResult<ReadableFile> opened = files.OpenExisting(path);
    if (!opened.ok()) return {"", path + ": " + std::strerror(opened.error)};
    std::string text(static_cast<std::size_t>(kInstallConfigLimit), '\0');
    const ReadResult read = opened.file->Read(text.data(), kInstallConfigLimit);
    opened.file->Close();
    if (!read.ok()) return {"", path + ": " + std::strerror(read.error)};
    text.resize(static_cast<std::size_t>(read.count));
    return ParseFallbackKey(text, path);
}

}  // namespace cleavix
