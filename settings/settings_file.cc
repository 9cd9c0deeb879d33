#include "settings/settings_file.h"

#include <cerrno>
#include <random>

#include "common/path_helpers.h"
#include "platform/file_system.h"
#include "settings/settings_text.h"
#include "settings_location.h"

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

// Where a caller asked for no detail, one that nobody reads.
FailureDetail& Into(FailureDetail* detail, FailureDetail& spare) {
    return detail ? *detail : spare;
}

}  // namespace

SettingsIoResult LoadSettings(SettingsRecord& record, FileSystem& fs, const std::string& path,
                              FailureDetail* detailOut) {
    FailureDetail spare;
    FailureDetail& detail = Into(detailOut, spare);
    if (path.empty()) return SettingsIoResult::kOpenFailed;
    OpenResult<ReadableFile> opened = fs.OpenExisting(path);
    if (!opened.ok()) {
        detail = {path, opened.error};
        return SettingsIoResult::kOpenFailed;
    }
    std::string text(kSettingsTextMax, '\0');
    std::int64_t total = 0;
    while (total < static_cast<std::int64_t>(text.size())) {
        const ReadResult read =
            opened.file->Read(text.data() + total, static_cast<std::int64_t>(text.size()) - total);
        if (!read.ok()) {
            detail = {path, read.error};
            (void)opened.file->Close();  // the read failure is what is reported
            return SettingsIoResult::kReadFailed;
        }
        if (read.count == 0) break;
        total += read.count;
    }
    text.resize(static_cast<std::size_t>(total));
    ParseSettingsText(text, record);
    const IoStatus closed = opened.file->Close();
    if (!closed.ok()) {
        detail = {path, closed.error};
        return SettingsIoResult::kCloseFailed;
    }
    return SettingsIoResult::kDone;
}

std::vector<SettingsIoResult> SaveSettings(const SettingsRecord& record, FileSystem& fs,
                                           const std::string& path, FailureDetail* detailOut) {
    using R = SettingsIoResult;
    FailureDetail spare;
    FailureDetail& detail = Into(detailOut, spare);
    const std::string text = SettingsText(record);
    // A text the reader would cut is refused before anything is touched.
    if (text.size() > kSettingsTextMax) {
        detail = {path, 0};
        return {R::kWriteFailed};
    }
    if (path.empty() || !MakeFolders(fs, DirectoryPart(path), detail)) return {R::kOpenFailed};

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
        (void)fs.Delete(tempPath);  // the old settings file stays as it was
        return failures;
    }
    // The new name must outlive a power failure too; the file itself is safe
    // either way, so a folder that cannot be synced is no failure.
    (void)fs.SyncFolder(DirectoryPart(path));
    return failures;
}

FolderTightening TightenSettingsFolder(FileSystem& fs) {
    return TightenFolder(fs, SettingsFolder());
}

namespace {

// A link in the settings folder's place may lead into a folder others can
// write, where they could plant settings or replace the file: the settings
// stay out of it. True, with the detail, when that is so.
bool SettingsFolderIsLink(FileSystem& fs, FailureDetail* detail) {
    if (TightenSettingsFolder(fs) != FolderTightening::kLink) return false;
    if (detail != nullptr) *detail = {SettingsFolder(), ELOOP};
    return true;
}

}  // namespace

SettingsIoResult LoadSettings(SettingsRecord& record, FileSystem& fs, FailureDetail* detail) {
    if (SettingsFolderIsLink(fs, detail)) return SettingsIoResult::kOpenFailed;
    return LoadSettings(record, fs, SettingsFilePath(), detail);
}

std::vector<SettingsIoResult> SaveSettings(const SettingsRecord& record, FileSystem& fs,
                                           FailureDetail* detail) {
    if (SettingsFolderIsLink(fs, detail)) return {SettingsIoResult::kOpenFailed};
    return SaveSettings(record, fs, SettingsFilePath(), detail);
}

}  // namespace cleavix
