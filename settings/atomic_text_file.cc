#include "atomic_text_file.h"

#include <cerrno>
#include <random>

#include "common/path_helpers.h"
#include "platform/file_system.h"

namespace cleavix {

namespace {

constexpr unsigned kSettingsFolderMode = 0700;
constexpr unsigned kSettingsFileMode = 0600;

// Creates every missing folder on the way to `folder`, each private to the
// user: the settings file may hold a key.
bool MakeFolders(FileSystem& fs, const std::string& folder, FailureDetail& detail) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash + 1);
        if (fs.Stat(prefix).isDirectory) continue;
        const IoStatus made = fs.MakeFolder(prefix, kSettingsFolderMode);
        if (!made.ok() && !fs.Stat(prefix).isDirectory) {
            detail = {prefix, made.error};
            return false;
        }
    }
    return true;
}

std::string RandomSuffix() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device source;
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kDigits[source() % (sizeof kDigits - 1)];
    return suffix;
}

// A name beside the settings file that nothing else uses; the random part
// keeps two programs saving at once from meeting.
OpenResult<WritableFile> CreateTemporary(FileSystem& fs, const std::string& path,
                                         std::string* tempPath) {
    OpenResult<WritableFile> result;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempPath = DirectoryPart(path) + "." + BaseName(path) + "-" + RandomSuffix();
        result = fs.CreateNew(*tempPath, kSettingsFileMode);
        if (result.ok() || result.error != EEXIST) break;
    }
    return result;
}

}  // namespace

std::vector<SettingsIoResult> ReplaceTextFile(FileSystem& fs, const std::string& path,
                                              std::string_view text, FailureDetail& detail) {
    using R = SettingsIoResult;
    if (!MakeFolders(fs, DirectoryPart(path), detail)) return {R::kOpenFailed};

    // The temporary file is the settings file to the user: its name is ours.
    std::string tempPath;
    OpenResult<WritableFile> created = CreateTemporary(fs, path, &tempPath);
    if (!created.ok()) {
        detail = {path, created.error};
        return {R::kOpenFailed};
    }
    WritableFile& file = *created.file;

    std::vector<R> failures;
    IoStatus written = file.Write(text.data(), static_cast<std::int64_t>(text.size()));
    if (written.ok()) written = file.Sync();
    if (!written.ok()) {
        detail = {path, written.error};
        failures.push_back(R::kWriteFailed);
    }
    const IoStatus closed = file.Close();
    if (!closed.ok()) {
        if (failures.empty()) detail = {path, closed.error};
        failures.push_back(R::kCloseFailed);
    }
    if (failures.empty()) {
        // The file is created under its own name only by the rename: a
        // rename that fails is a failed create, whatever was written beside it.
        const IoStatus renamed = fs.Rename(tempPath, path);
        if (!renamed.ok()) {
            detail = {path, renamed.error};
            failures.push_back(R::kOpenFailed);
        }
    }
    if (!failures.empty()) {
        (void)fs.Delete(tempPath);  // the old file stays as it was
        return failures;
    }
    // The new name must outlive a power failure too; the file itself is safe
    // either way, so a folder that cannot be synced is no failure.
    (void)fs.SyncFolder(DirectoryPart(path));
    return failures;
}

}  // namespace cleavix
