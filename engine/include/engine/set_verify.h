#pragma once
// Checks a set without joining it: every piece there, of its size and
// matching its digest when the set has a checksum file, following the size
// rule when it has none; and, given the key, the password check.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/verify_report.h"
#include "platform/file_system.h"

namespace cleavix {

// `setPath` is a set file, or the first piece NAME.001 of another
// splitter's set. `key`, when given, is the key the keystream would run with (the caller
// settles it as a join does: settings key, typed password, fallback key).
// `agePassword`, when given, is the password as typed, for a plain set whose
// stored stream is an age file: its header is opened with it and every
// chunk authenticated (the set is read a second time for that), writing
// no plaintext.
VerifyReport VerifySet(FileSystem& files, const std::string& setPath,
                       const std::optional<std::string>& key,
                       const std::optional<std::string>& agePassword = std::nullopt);

}  // namespace cleavix
