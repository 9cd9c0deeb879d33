#include "atomic_text_file.h"
#include "common/path_helpers.h"
#include "platform/file_system.h"
#include "settings/desk_choices.h"
#include "settings_location.h"

namespace cleavix {

std::string DeskChoicesPath() {
    const std::string folder = SettingsFolder();
    return folder.empty() ? folder : folder + kDeskChoicesFileName;
}

namespace {

// The folder of `path` is the settings folder: a link there may lead into a
// folder others write, so nothing is read or written through it.
bool FolderIsLink(FileSystem& fs, const std::string& path) {
    return TightenFolder(fs, DirectoryPart(path)) == FolderTightening::kLink;
}

}  // namespace

DeskChoices LoadDeskChoices(FileSystem& fs, const std::string& path) {
    if (path.empty() || FolderIsLink(fs, path)) return {};
    // A link in the file's place is not the program's file: its target
    // could be anything the user can read, a FIFO or a huge file included.
    const FileInfo named = fs.Lstat(path);
    if (!named.exists() || !named.isRegular) return {};
    OpenResult<ReadableFile> opened = fs.OpenExisting(path);
    if (!opened.ok()) return {};
    // One byte more than the bound tells a file that is too long.
    std::string text(kDeskChoicesTextMax + 1, '\0');
    std::int64_t total = 0;
    while (total < static_cast<std::int64_t>(text.size())) {
        const ReadResult read =
            opened.file->Read(text.data() + total, static_cast<std::int64_t>(text.size()) - total);
        if (!read.ok()) {
            (void)opened.file->Close();  // a broken file is no failure: the defaults
            return {};
        }
        if (read.count == 0) break;
        total += read.count;
    }
    (void)opened.file->Close();  // what was read is whole either way
    if (total > static_cast<std::int64_t>(kDeskChoicesTextMax)) return {};
    text.resize(static_cast<std::size_t>(total));
    return ParseDeskChoicesText(text);
}

bool SaveDeskChoices(FileSystem& fs, const std::string& path, const DeskChoices& choices) {
    if (path.empty() || FolderIsLink(fs, path)) return false;
    // The rename would put a file in a link's place: the link is the user's.
    const FileInfo named = fs.Lstat(path);
    if (named.exists() && !named.isRegular) return false;
    FailureDetail detail;
    return ReplaceTextFile(fs, path, DeskChoicesText(choices), detail).empty();
}

}  // namespace cleavix
