#pragma once
// Where the settings file lives: the user's configuration folder, since an
// installed program's own folder is not writable.

#include <string>

#include "settings/settings_file.h"

namespace cleavix {

inline constexpr const char* kSettingsFileName = "cleavixset";

// "$XDG_CONFIG_HOME/cleavix/", or "~/.config/cleavix/" when that variable is
// unset, empty or not an absolute path (such values are to be ignored). Empty
// when no home folder can be found either.
std::string SettingsFolder();

// SettingsFolder() + "cleavixset"; empty when the folder is unknown.
std::string SettingsFilePath();

// Takes every access of the group and of others (and the set-id and sticky
// bits) from `folder` when it exists as a folder; the owner's bits stay.
// A symbolic link in the folder's place is left alone (Link): its target
// may be anyone's folder, such as /tmp.
FolderTightening TightenFolder(FileSystem& fs, const std::string& folder);

}  // namespace cleavix
