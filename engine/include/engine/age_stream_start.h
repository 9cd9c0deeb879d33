#pragma once
// How a set's stored stream shows that it is an age file: its first line.
// The join deciphers such a plain set with a password; the front ends ask
// for one when a set's first piece starts so.

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace cleavix {

// The first line of every age v1 file.
inline constexpr std::string_view kAgeVersionLine = "age-encryption.org/v1\n";

// Whether the file at `path` starts with that line; false when it cannot
// be read.
bool FileStartsAsAge(FileSystem& files, const std::string& path);

}  // namespace cleavix
