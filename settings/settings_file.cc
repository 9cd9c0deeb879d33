#include "settings/settings_file.h"

#include <cerrno>

#include "atomic_text_file.h"
#include "common/path_helpers.h"
#include "platform/file_system.h"
#include "settings/settings_text.h"
#include "settings_location.h"

namespace cleavix {

namespace {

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
    if (path.empty()) return {R::kOpenFailed};
    return ReplaceTextFile(fs, path, text, detail);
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
