#pragma once
// A FileInfo from what stat, lstat or fstat returned, for every part of the
// POSIX file layer alike.

#include <sys/stat.h>

#include "platform/file_system.h"

namespace cleavix {

// `rc` is the call's return value; on failure the info carries errno.
FileInfo InfoOfStat(int rc, const struct stat& st);

}  // namespace cleavix
