#pragma once
// The join's look at a plain set's stored stream before it creates
// anything: an age file for a passphrase is recognised by its version line
// and opened with the password, whose check is the header's MAC.

#include <optional>
#include <string>
#include <string_view>

#include "age_set.h"
#include "common/status.h"
#include "engine/engine_context.h"
#include "join_plan.h"

namespace cleavix {

// Whether the stored stream of `plan` starts as an age file, read from its
// first pieces (the head may outlast a small piece), into `age`. A read
// that fails is told; a piece that cannot be opened (not yet in the drive)
// is the route's to tell, and leaves `age` false.
[[nodiscard]] Status StartsAsAge(FileSystem& files, const JoinPlan& plan, bool& age);

// The name the deciphered file takes: the checksum file's, else the set's
// target without ".age" (or the target itself when it has no such end).
// Empty when that is no name a joined file may take.
std::string AgePlainName(const JoinPlan& plan);

enum class AgeHeadVerdict { kOpened, kWrongPassword, kDamaged, kCannotCompute, kReadFailed };

struct AgeHeadOpening {
    AgeHeadVerdict verdict = AgeHeadVerdict::kDamaged;
    std::optional<AgeSet> set;  // kOpened
    // kDamaged: the piece to blame; kReadFailed: the piece whose read
    // failed, with `error`.
    std::string piece;
    int error = 0;
};

// The head of `plan`'s stored stream opened with `password` (see below).
AgeHeadOpening OpenAgeHead(FileSystem& files, const JoinPlan& plan, std::string_view password);

// Opens the head with the request's password. No password, a wrong one, or
// a head that is damaged, altered or asks for more scrypt work than age
// itself allows (refused before scrypt takes memory) fail with what tells
// the user, naming the first piece where the set is at fault. A password
// that does not open the stanza may as well be a stanza damaged since the
// split: with a checksum file, the pieces that hold the head decide, and a
// piece that differs is named as damaged. `damaged`, when given, says
// whether the set's bytes are to blame.
[[nodiscard]] Status OpenAgeSet(EngineContext& ctx, const JoinPlan& plan,
                                std::optional<AgeSet>& opened, bool* damaged = nullptr);

}  // namespace cleavix
