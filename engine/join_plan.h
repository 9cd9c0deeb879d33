#pragma once
// What a join knows before it creates anything: the set (from its set
// file, or another splitter's NAME.001, ...), the checksum file, and the
// pieces in order with their sizes and the folder they are read from,
// after a rebuild from the recovery volumes or a gathering from media
// where the set needs one. Everything that can be proved here is: the set
// whole, by its checksum file or the size rule, and the password.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "age_set.h"
#include "common/status.h"
#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "engine/piece_sequence.h"
#include "engine/set_file.h"
#include "engine/sha256.h"
#include "recovery_rebuild.h"
#include "work_folder.h"

namespace cleavix {

struct PlannedPiece {
    std::string name;
    // As found, or as the checksum file counts it; -1 on media without a
    // checksum file, until the piece comes in.
    std::int64_t size = 0;
};

// Filled in place and never moved: the rebuild keeps the checksums it was
// given.
struct JoinPlan {
    SetFileRecord record;
    std::optional<ChecksumRecord> sums;
    std::vector<PlannedPiece> pieces;
    bool partSet = false;  // another splitter's NAME.001, ...
    // The whole file's digest, which another splitter's checksum file may
    // give in place of the pieces'.
    std::optional<Sha256Digest> joinedDigest;
    bool onMedia = false;  // each piece looked for in the drive as it comes
    // Pieces on media without a checksum file: their names, one at a time.
    std::optional<PieceSequence> mediaNames;
    bool checkEachPiece = false;  // each piece's digest as soon as it is ready
    // Where the pieces are read: the set's folder, or a work folder with
    // rebuilt or gathered pieces.
    std::string piecesFolder;
    std::optional<PieceRebuild> rebuild;
    bool rebuilt = false;                  // par2 has run: no second rebuild
    std::unique_ptr<WorkFolder> gathered;  // a set from media, copied
    // A plain set whose stored stream is an age file, opened with the
    // password: deciphered on the way into the file it names.
    std::optional<AgeSet> age;
};

class JoinPlanner {
  public:
    // `outcome` takes the joined file's name as soon as it is known.
    JoinPlanner(EngineContext& ctx, JoinPlan& plan, JobOutcome& outcome)
        : ctx_(ctx), request_(ctx.request), plan_(plan), outcome_(outcome) {}

    // The set its set file describes; an encrypted set's key, settled,
    // into `key`.
    [[nodiscard]] Status PlanSetFile(std::string& key);
    // Another splitter's NAME.001, NAME.002, ...
    [[nodiscard]] Status PlanPartSet();
    // A piece of its size whose bytes differ from `digests` (every piece's,
    // as a join took them): rebuilt, the plan's pieces cleared.
    [[nodiscard]] Status RebuildDamaged(const std::vector<Sha256Digest>& digests);
    // With a checksum file: every piece it counts is there and of the size
    // the split gave it, into the plan's pieces.
    [[nodiscard]] Status CheckPiecesAgainstSums();

  private:
    Status PlanPieces(std::string& key);
    Status PlanWithChecksums(std::string& key);
    // A plain set stored as an age file: its head opened, the joined file
    // named after what it deciphers into. Kept as it is when asked.
    Status OpenAgeStream();
    std::string RebuildParent() const;
    Status RebuildIfIncomplete(const std::string& workParent);
    Status GatherMedia();
    // The key's bytes as settled, or, for a set keyed by an earlier
    // version, their other reading: `key` becomes the bytes that match.
    Status CheckKey(std::string& key) const;
    Status CheckPiecesBySize();

    EngineContext& ctx_;
    const JobRequest& request_;
    JoinPlan& plan_;
    JobOutcome& outcome_;
};

}  // namespace cleavix
