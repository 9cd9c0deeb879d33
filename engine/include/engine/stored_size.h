#pragma once
// The bytes a split's pieces hold, known before the split: every count of
// pieces shown or checked up front is a count of these, not of the file's.

#include <cstdint>

#include "common/job_record.h"
#include "common/settings_record.h"

namespace cleavix {

// Whether a split of `request` writes an age stream: the age cipher with a
// password the user gave. The settings key and the fallback key, which
// encrypt without a password, stay with the keystream.
bool SplitsIntoAgeStream(const JobRequest& request, const SettingsRecord& settings);

// The size of what a split of `request` cuts from a file of `fileBytes`:
// the age stream sealed from it (its head and a tag for each chunk), or
// the file's own size where the pieces hold the file's bytes one for one
// (no password, the keystream). A negative size is given back as it is.
std::int64_t StoredSplitSize(const JobRequest& request, const SettingsRecord& settings,
                             std::int64_t fileBytes);

}  // namespace cleavix
