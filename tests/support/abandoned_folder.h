#pragma once
// A private folder as a killed job leaves it: made, marked as the program
// marks its own, and held by no one. Header-only, for the test programs that
// link the file layer.

#include <sys/stat.h>

#include <string>

#include "platform/private_folders.h"
#include "tests/support/temp_folder.h"

namespace cleavix {

// `path` without a final '/'; false when it cannot be made.
inline bool MakeAbandonedFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0) return false;
    WriteBytes(path + "/" + kPrivateFolderMarkName, kPrivateFolderMarkText);
    return true;
}

}  // namespace cleavix
