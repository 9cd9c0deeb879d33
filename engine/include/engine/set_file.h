#pragma once
// The set file "info.set" that a split leaves beside its pieces: one line
// "fileName seedName numberedNames noPassword nameHadNoSpaces", names with
// their spaces written as '_'.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/status.h"
#include "engine/engine_context.h"

namespace cleavix {

inline constexpr const char* kSetFileName = "info.set";
// The self-join batch that a split may write in its place, which a join
// reads as a set too.
inline constexpr const char* kBatchFileName = "auto.bat";
// The seedName field of a numbered set.
inline constexpr const char* kNumberedSeed = "no";

// The longest set text a split writes is two names of at most 255 bytes
// (the longest file name the system takes), three one-digit flags and four
// spaces: 517 bytes. Readers take this much, which holds it with room.
inline constexpr std::int64_t kSetTextReadLimit = 4096;

// What a reader starts from; a field the text does not supply keeps it.
// The flags are stored as "1" (true) and "0" (false).
struct SetFileRecord {
    std::string fileName;
    std::string seedName;  // "no" for a numbered set
    bool numberedNames = true;
    bool noPassword = true;
    bool nameHadNoSpaces = true;
    // Not stored: a scrambled set made on Japanese Windows whose pieces
    // arrived with names converted to UTF-8. seedName then holds the seed's
    // code page 932 bytes, the sequence is walked on those bytes, as it was
    // made, and each name is converted for the lookup.
    bool namesFromCp932 = false;
};

// Fills the record from set text; never fails, a malformed text leaves
// fields as they were. A flag is set by its token's first byte, '0' or '1';
// any other token leaves it.
void ParseSetText(std::string_view bytes, SetFileRecord& record);

// The set text for names already in their space-encoded form.
std::string BuildSetText(const SetFileRecord& record);

// Whether the split of `request` will ask the user for the batch: a plain
// split with numbered pieces, a name the batch can hold, and a question
// for the settings' compressAlways.
bool BatchMayBeOffered(const JobRequest& request, const SettingsRecord& settings);

// Called on the removable destination when the set file found the medium
// full (out of blocks or inodes, or past the quota) as it was created,
// written or synced, its partial copy gone: ok once another medium is in
// and the file is to go onto it, else why the split stops.
using SetFileNoRoom = std::function<Status()>;

// Writes "info.set", or "auto.bat" when the user asks for it, beside the
// pieces of the request's split, with the names in their space-encoded
// forms, created with `mode` under the umask. The question is asked once,
// however often a full medium sends the file on (`afterNoRoom`; without
// it a full medium fails like any other write). The failure, when it
// could not be written.
[[nodiscard]] Status WriteSetFile(EngineContext& ctx, std::int64_t pieceCount,
                                  unsigned mode = kDefaultFileMode,
                                  const SetFileNoRoom& afterNoRoom = {});

}  // namespace cleavix
