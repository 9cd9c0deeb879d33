#pragma once
// Checking a set without joining it (the tool's verify, and its join's
// --verify-first): the engine's report of every piece, and the key that a
// join of an encrypted set would run with.

#include <string>

#include "common/fallback_key.h"
#include "common/notices.h"
#include "common/settings_record.h"
#include "common/status.h"
// kChecksumFileName, the name of the file that a password is checked against.
#include "engine/checksum_file.h"
// VerifySet and its VerifyReport.
#include "engine/set_verify.h"
#include "platform/file_system.h"

namespace cleavix {

// What a check found, as both front ends report it.
enum class SetCondition {
    kWhole,        // a join brings the file back
    kRebuildable,  // pieces missing or damaged, and enough intact recovery volumes
    // Pieces missing or damaged beyond what the volumes rebuild, or a
    // checksum file that cannot be trusted to rebuild by.
    kNotRebuildable,
    kNotJoinable,    // no piece is wrong, yet a join fails (a wrong password)
    kSetUnreadable,  // the set file could not be read
};

SetCondition ConditionOf(const VerifyReport& report);

// The key a join would settle on for `password`: the settings key when that
// is in force, else the password, else the fallback key. A failure (the
// fallback key is needed but was not loaded) comes back for the caller to
// tell; nothing is shown on `notices` here.
[[nodiscard]] Status SettleSetKey(const std::string& password, const SettingsRecord& settings,
                                  NoticeSink& notices, FileSystem& files,
                                  const FallbackKey& fallbackKey, std::string& key);

}  // namespace cleavix
