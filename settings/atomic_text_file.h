#pragma once
// Writing a small text file of the settings folder so that a save cut short
// leaves either the old file or the new one, never a torn one.

#include <string>
#include <string_view>
#include <vector>

#include "common/failure_detail.h"
#include "settings/settings_file.h"

namespace cleavix {

class FileSystem;

// Writes `text` to a fresh file (mode 0600) beside `path`, syncs it and
// renames it over `path`, creating missing folders (mode 0700) first.
// Returns the failures in the order they occurred, as SaveSettings does;
// `detail` receives the path and the errno behind the first one.
[[nodiscard]] std::vector<SettingsIoResult> ReplaceTextFile(FileSystem& fs, const std::string& path,
                                                            std::string_view text,
                                                            FailureDetail& detail);

}  // namespace cleavix
