#include "archive_pack.h"

#include "common/path_helpers.h"
#include "platform/file_system.h"
#include "stored_names.h"

namespace cleavix {

namespace {

// The private folder's name begins so; a random part follows.
constexpr const char* kPrivateFolderPrefix = ".cleavix-";

}  // namespace

PackResult PackChosenFiles(FileSystem& fs, const std::vector<std::string>& files,
                           Archiver& archiver, PackedArchive* packed,
                           const std::atomic<bool>* cancelled) {
    *packed = PackedArchive{};
    if (files.empty()) return PackResult::CannotRead;
    // The archiver refuses what is no regular file, but only once the
    // private folder stands: a FIFO or a device among the chosen files is
    // refused before anything is made.
    for (const std::string& file : files)
        if (!fs.Stat(file).isRegular) return PackResult::CannotRead;
    const std::string prefix = DirectoryPart(files.front()) + kPrivateFolderPrefix;
    if (!fs.MakePrivateFolder(prefix, &packed->folder).ok()) {
        packed->folder.clear();
        return PackResult::CannotCreate;
    }
    packed->path = packed->folder + kArchiveName;
    const std::string stem = packed->folder + kArchiveStem;
    if (!FitsCommand(stem)) return PackResult::CannotCreate;

    const std::vector<std::string> names = StoredNames(files);
    archiver.WatchCancel(cancelled);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (cancelled != nullptr && cancelled->load()) return PackResult::Cancelled;
        std::string source = files[i];
        if (names[i] != BaseName(files[i])) {
            source = packed->folder + names[i];
            if (!fs.MakeSymlink(files[i], source).ok()) return PackResult::CannotCreate;
        }
        if (!FitsCommand(source)) return PackResult::CannotRead;
        // A file left out would be missing after the join while the split
        // reported success, so one failed add fails the whole step.
        const int added = archiver.Run(AddCommand(stem, source));
        if (added == kArchiveNotWritten) return PackResult::CannotWrite;
        if (added == kArchiveStopped) return PackResult::Cancelled;
        if (added != 0) return PackResult::CannotRead;
    }
    return PackResult::Packed;
}

void DiscardArchive(FileSystem& fs, const PackedArchive& packed) {
    if (packed.folder.empty()) return;
    // Everything in the folder is the step's own: the archive, the links,
    // and whatever a failed archiver run left behind.
    std::vector<std::string> names;
    // The job's outcome is settled by now; a folder that cannot be cleared
    // stays behind, private to the user, and nothing more can be done.
    (void)fs.ListFolder(packed.folder, &names);
    for (const std::string& name : names) (void)fs.Delete(packed.folder + name);
    (void)fs.RemoveFolder(packed.folder);
}

}  // namespace cleavix
