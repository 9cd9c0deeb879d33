#pragma once
// One way of moving a planned set's pieces into the joined output: side by
// side (JoinSpread), in order into a file (JoinInOrder), from removable
// media asked for one by one (JoinFromMedia), or out into a stream
// (JoinIntoStream). The join chooses one and runs it once; a join that
// starts again after a rebuild runs a new one.

#include <cstddef>
#include <optional>
#include <vector>

#include "common/status.h"
#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "engine/messages.h"
#include "engine/sha256.h"
#include "join_output.h"
#include "join_plan.h"
#include "keystream_cipher.h"

namespace cleavix {

struct JoinRouteInput {
    // The pieces, the folder they are read from and what proves them;
    // media without a checksum file add their pieces as they come.
    JoinPlan& plan;
    KeystreamCipher* cipher;  // null for a plain set
    JoinOutput& output;
    JobOutcome& outcome;  // pieces and bytes joined, counted as they go
};

class JoinRoute {
  public:
    virtual ~JoinRoute() = default;

    // Moves every piece, counting the bytes on the job's progress; a
    // failure, or the user's stop, with what it tells.
    [[nodiscard]] virtual Status Move(const JoinRouteInput& input) = 0;

    // After Move: each piece's digest in order, as moved.
    virtual std::vector<Sha256Digest> PieceDigests() = 0;
    // After Move: the first piece not yet compared whose digest differs
    // from the checksum file's, or none.
    virtual std::optional<std::size_t> FirstMismatch(const ChecksumRecord& sums) = 0;
    // After Move: the digest of every byte moved, as one stream, where the
    // route hashed them so.
    virtual std::optional<Sha256Digest> WholeDigest() { return std::nullopt; }

  protected:
    static Status Interrupted() { return Status::Cancelled(kMsgJoinInterrupted); }
};

}  // namespace cleavix
