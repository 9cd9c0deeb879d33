#pragma once
// The join: reads the set file that the request's targetName names, checks
// that the set is whole (against its checksum file, or by the size rule for
// a set without one) and that the password is the split's, then appends the
// pieces in order to a new file of the split file's name in the same
// folder, deciphering them when the set is encrypted and hashing them as
// they are read. Only once the joined file has proved whole and is on
// stable storage are the pieces, the checksum file and the set file
// deleted, when the user agrees.

#include "engine/engine_context.h"

namespace cleavix {

// The outcome's status says how the join ended and carries what it told of
// a failure, raised once on the context's notices before this returns;
// result is 0 when every piece of the set was joined, else 1.
[[nodiscard]] JobOutcome RunJoin(EngineContext& ctx);

}  // namespace cleavix
