#pragma once
// Reading and writing the settings file. These do no user interface: the
// caller turns a result into the message that fits its situation.

#include <string>
#include <vector>

#include "common/failure_detail.h"
#include "common/settings_record.h"

namespace cleavix {

class FileSystem;

enum class [[nodiscard]] SettingsIoResult{kDone, kOpenFailed, kReadFailed, kWriteFailed,
                                          kCloseFailed};

// Reads the file at `path` into the record. The fields are not reset first:
// a field the file holds no token for keeps its value. OpenFailed and
// ReadFailed leave the record untouched; CloseFailed comes after the record
// has taken the file's values. `detail`, when given, receives the path and
// the errno behind a failure.
SettingsIoResult LoadSettings(SettingsRecord& record, FileSystem& fs, const std::string& path,
                              FailureDetail* detail = nullptr);

// Writes the record to `path`, creating the folder (mode 0700) when it is
// missing. The new text goes to a fresh file (mode 0600) beside the old one,
// is synced, and then replaces the old file in one rename, so a save cut
// short leaves either the old settings or the new ones, never a torn file.
// Returns the failures in the order they occurred; empty means success.
// Possible results: {OpenFailed} (also when the fresh file cannot take the
// old one's place), {WriteFailed}, {WriteFailed, CloseFailed}, {CloseFailed}.
// `detail`, when given, receives the path and the errno behind the first
// failure (errno 0 for a text too long to be read back).
[[nodiscard]] std::vector<SettingsIoResult> SaveSettings(const SettingsRecord& record,
                                                         FileSystem& fs, const std::string& path,
                                                         FailureDetail* detail = nullptr);

// What became of a settings folder that already existed: the file may hold
// a key, so a folder that others may enter or list is made private.
enum class FolderTightening {
    kUnchanged,  // missing, or already closed to others
    kTightened,  // it was open to others and is now closed to them
    kFailed,     // it is open to others and could not be changed
    kLink,       // a symbolic link: left alone, and no settings go through it
};

// Closes the settings folder to others when it exists open to them. The two
// operations below do this first themselves; a front end that tells the
// user calls it before them to learn what it did.
FolderTightening TightenSettingsFolder(FileSystem& fs);

// The same on the user's settings file, SettingsFilePath(), after the
// settings folder has been tightened. A settings folder that is a symbolic
// link is neither read nor written through: OpenFailed (ELOOP on the folder).
SettingsIoResult LoadSettings(SettingsRecord& record, FileSystem& fs,
                              FailureDetail* detail = nullptr);
[[nodiscard]] std::vector<SettingsIoResult> SaveSettings(const SettingsRecord& record,
                                                         FileSystem& fs,
                                                         FailureDetail* detail = nullptr);

}  // namespace cleavix
