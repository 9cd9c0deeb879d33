#pragma once
// The private folders that jobs make among the user's files (the archive
// step's, the join's work folders, the extraction's stage) and the sweep of
// those that killed jobs left behind. A name alone never makes a folder
// ours: a user may keep a folder called ".cleavix-backup" of their own. So
// each folder carries a mark, a small file of fixed name and content that
// goes in right after the folder is made and locked, before anything else;
// a sweep removes only a folder of this user's whose lock is free and whose
// mark is exactly ours. A folder killed before its mark stays behind, empty:
// that errs on the side of the user's files.

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace cleavix {

// The mark's name inside the folder, and all of its bytes.
inline constexpr const char* kPrivateFolderMarkName = ".cleavix-own";
inline constexpr const char* kPrivateFolderMarkText =
    "cleavix: a job's private folder, removed once no job holds it\n";

struct PrivateFolder {
    std::string path;  // ending with '/'
    // Held while the folder lives; null where the file system has no locks,
    // and no sweep can then have one either.
    std::unique_ptr<FolderLock> lock;
};

// Makes `prefix` followed by six random letters or digits (mode 0700),
// takes its lock and marks it. On failure nothing of it stays and `made` is
// left empty.
[[nodiscard]] IoStatus MakeMarkedPrivateFolder(FileSystem& fs, const std::string& prefix,
                                               PrivateFolder* made);

// Whether `name` is `prefix` and six letters or digits, as made above.
bool HasPrivateFolderName(const std::string& name, const std::string& prefix);

// Removes each folder of `parent` (ending with '/') of that naming that is
// ours and abandoned (FileSystem::ClaimAbandonedPrivateFolder), with its
// tree; anything else of that name is left alone.
void RemoveAbandonedPrivateFolders(FileSystem& fs, const std::string& parent,
                                   const std::string& prefix);

}  // namespace cleavix
