#pragma once
// How a set's stored stream shows that it is an age file: its first line.
// The join deciphers such a plain set with a password; the front ends ask
// for one when a set's first piece starts so.

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace cleavix {

// The first line of every age v1 file.
inline constexpr std::string_view kAgeVersionLine = "age-encryption.org/v1\n";

// Whether the file at `path` starts with that line; false when it cannot
// be read.
bool FileStartsAsAge(FileSystem& files, const std::string& path);

// The name an age set's join deciphers into: the checksum file's word when
// it has one, else the stored name without ".age" (or that name itself when
// it has no such end). Empty when the name could not name a file in the
// folder.
std::string AgePlainNameOf(const std::string& storedName,
                           const std::optional<std::string>& checksumName);

}  // namespace cleavix
