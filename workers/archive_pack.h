#pragma once
// Packing the chosen files into the archive that a split then cuts up.
//
// The archive is built in a private folder of its own inside the first
// file's folder, so a file of the user's that is called data_lha.lzh is
// never touched, yet the archive keeps its one name, which the set file
// records and the join recreates.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archiver.h"
#include "platform/file_system.h"

namespace cleavix {

// The private folder's name: this, then six characters.
inline constexpr const char* kPrivateFolderPrefix = ".cleavix-";

struct PackedArchive {
    std::string folder;  // the private folder, ends with '/'
    std::string path;    // folder + "data_lha.lzh"
    // Held while the folder lives: a folder of this naming and our mark
    // (platform/private_folders.h) that nobody holds was left by a process
    // that was killed.
    std::unique_ptr<FolderLock> lock;
};

// Makes a private folder of that naming in `parent` (ending with '/'),
// takes its lock and marks it; sets `made->folder`. The join's extraction unpacks into
// one too. Nothing else in `parent` is touched: only the split, in the
// first file's folder, clears the folders that killed steps left.
[[nodiscard]] IoStatus MakePrivateArchiveFolder(FileSystem& fs, const std::string& parent,
                                                PackedArchive* made);

// The bytes the archive step reads from the chosen paths: each regular
// file's size, and for a folder those of every regular file in its tree
// (symbolic links inside it are not followed, as the archiver leaves them
// out).
std::int64_t PackedBytes(FileSystem& fs, const std::vector<std::string>& paths);

enum class [[nodiscard]] PackResult{
    kPacked,        // every chosen file went into the archive
    kCannotCreate,  // the private folder or a link could not be made
    kCannotRead,    // a chosen file could not be given to or added by the archiver
    kCannotWrite,   // the archive itself could not be written (a full disk)
    kCancelled,     // the user stopped the job while the files were packed
};

// What the archive step watches and tells besides its result.
struct PackWatch {
    // Once set, no further file is added and the add under way stops.
    const std::atomic<bool>* cancelled = nullptr;
    // Raised by each byte of a file put in (PackedBytes in all).
    std::atomic<std::int64_t>* progress = nullptr;
    // Receives the archiver's lines for what it left out of a folder on
    // purpose (symbolic links, special files), each name then its reason.
    std::string* leftOut = nullptr;
};

// Adds every file or folder of `chosen`, in order, under the names of
// StoredNames(), once the folders that killed processes left beside the
// first file are gone; a folder goes in with its tree. A file or folder is
// given to the archiver under a link of the wanted name in the private
// folder when its own name cannot be kept. Whatever the result, `packed`
// names the folder, for DiscardArchive to remove.
PackResult PackChosenFiles(FileSystem& fs, const std::vector<std::string>& chosen,
                           Archiver& archiver, PackedArchive* packed, const PackWatch& watch = {});

// Removes the private folder with everything in it, and lets go of it.
void DiscardArchive(FileSystem& fs, PackedArchive& packed);

// Removes the private folders in `folder` (ending with '/') that an archive
// step or an extraction made and no live one holds; a folder of the naming
// without our mark is the user's, and stays.
void RemoveAbandonedArchiveFolders(FileSystem& fs, const std::string& folder);

}  // namespace cleavix
