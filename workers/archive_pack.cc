#include "archive_pack.h"

#include <utility>

#include "common/path_helpers.h"
#include "platform/file_system.h"
#include "platform/private_folders.h"
#include "stored_names.h"

namespace cleavix {

namespace {

// Deep enough for any real tree; a deeper one is a loop of bind mounts,
// which the archiver refuses too.
constexpr int kMaxDepth = 64;

std::int64_t TreeBytes(FileSystem& fs, const std::string& folder, int depth) {
    std::vector<std::string> names;
    if (depth > kMaxDepth || !fs.ListFolder(folder, &names).ok()) return 0;
    std::int64_t total = 0;
    for (const std::string& name : names) {
        const std::string path = folder + name;
        const FileInfo info = fs.Lstat(path);
        if (info.isSymlink) continue;
        if (info.isDirectory) total += TreeBytes(fs, path + "/", depth + 1);
        if (info.isRegular) total += info.size;
    }
    return total;
}

// A folder's path without the final '/' that names it as one: the archiver
// stores what follows the last '/'.
std::string WithoutFinalSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Where the private folder goes: beside the first file, unless a chosen
// folder holds that place, whose tree would then take in the archive being
// written; then beside the outermost such folder.
std::string PrivateFolderParent(FileSystem& fs, const std::vector<std::string>& files) {
    std::string parent = DirectoryPart(files.front());
    for (bool moved = true; moved;) {
        moved = false;
        for (const std::string& file : files) {
            const std::string inside = file + "/";
            if (parent.compare(0, inside.size(), inside) != 0 || !fs.Stat(file).isDirectory)
                continue;
            parent = DirectoryPart(file);
            moved = true;
        }
    }
    return parent;
}

}  // namespace

IoStatus MakePrivateArchiveFolder(FileSystem& fs, const std::string& parent, PackedArchive* made) {
    PrivateFolder folder;
    const IoStatus status = MakeMarkedPrivateFolder(fs, parent + kPrivateFolderPrefix, &folder);
    made->folder = std::move(folder.path);
    made->lock = std::move(folder.lock);
    return status;
}

std::int64_t PackedBytes(FileSystem& fs, const std::vector<std::string>& paths) {
    std::int64_t total = 0;
    for (const std::string& path : paths) {
        const FileInfo info = fs.Stat(path);
        if (info.isRegular) total += info.size;
        if (info.isDirectory) total += TreeBytes(fs, WithoutFinalSlash(path) + "/", 0);
    }
    return total;
}

void RemoveAbandonedArchiveFolders(FileSystem& fs, const std::string& folder) {
    RemoveAbandonedPrivateFolders(fs, folder, kPrivateFolderPrefix);
}

PackResult PackChosenFiles(FileSystem& fs, const std::vector<std::string>& chosen,
                           Archiver& archiver, PackedArchive* packed, const PackWatch& watch) {
    *packed = PackedArchive{};
    if (chosen.empty()) return PackResult::kCannotRead;
    // The archiver refuses what is neither a regular file nor a folder, but
    // only once the private folder stands: a FIFO or a device among the
    // chosen files is refused before anything is made.
    std::vector<std::string> files;
    for (const std::string& file : chosen) {
        const FileInfo info = fs.Stat(file);
        if (!info.isRegular && !info.isDirectory) return PackResult::kCannotRead;
        files.push_back(info.isDirectory ? WithoutFinalSlash(file) : file);
    }
    const std::string parent = PrivateFolderParent(fs, files);
    RemoveAbandonedArchiveFolders(fs, parent);
    if (!MakePrivateArchiveFolder(fs, parent, packed).ok()) return PackResult::kCannotCreate;
    packed->path = packed->folder + kArchiveName;
    const std::string stem = packed->folder + kArchiveStem;
    if (!FitsCommand(stem)) return PackResult::kCannotCreate;

    const std::vector<std::string> names = StoredNames(files);
    archiver.WatchCancel(watch.cancelled);
    archiver.CountProgress(watch.progress);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (watch.cancelled != nullptr && watch.cancelled->load()) return PackResult::kCancelled;
        std::string source = files[i];
        if (names[i] != BaseName(files[i])) {
            source = packed->folder + names[i];
            if (!fs.MakeSymlink(files[i], source).ok()) return PackResult::kCannotCreate;
        }
        if (!FitsCommand(source)) return PackResult::kCannotRead;
        // A file left out would be missing after the join while the split
        // reported success, so one failed add fails the whole step.
        std::string report;
        const int added = archiver.Run(AddCommand(stem, source), &report);
        if (added == kArchiveNotWritten) return PackResult::kCannotWrite;
        if (added == kArchiveStopped) return PackResult::kCancelled;
        if (added != 0) return PackResult::kCannotRead;
        // What a folder's add left out on purpose; the report is cut to
        // its buffer, so only whole lines count.
        const std::size_t whole = report.rfind('\n');
        if (watch.leftOut != nullptr && whole != std::string::npos)
            *watch.leftOut += report.substr(0, whole + 1);
    }
    return PackResult::kPacked;
}

void DiscardArchive(FileSystem& fs, PackedArchive& packed) {
    if (packed.folder.empty()) return;
    // Everything in the folder is the step's own: its mark, the archive,
    // the links, and whatever a failed archiver run left behind.
    std::vector<std::string> names;
    // The job's outcome is settled by now; a folder that cannot be cleared
    // stays behind, private to the user, and nothing more can be done.
    (void)fs.ListFolder(packed.folder, &names);
    for (const std::string& name : names) (void)fs.Delete(packed.folder + name);
    (void)fs.RemoveFolder(packed.folder);
    packed.lock.reset();
}

}  // namespace cleavix
