#pragma once
// What every step and route of one split shares: the request, the source,
// where the pieces go and under which names, the keystream, the recovery
// volumes' plan, and the files this run made on the medium in the drive.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "engine/piece_sequence.h"
#include "keystream_cipher.h"
#include "recovery_writer.h"
#include "split_source.h"

namespace cleavix {

// A plain transfer the system cannot make: the streamed copy goes on from
// the same byte.
inline constexpr int kSplitFallBack = 2;
// A removable medium ran out of room in the middle of a file, which is to
// be written again from its start on another.
inline constexpr int kSplitRewrite = 3;

// The recovery volumes of the split, as planned before the first piece.
struct SplitRecovery {
    std::int64_t volumes = 0;  // to write; 0 for none
    std::int64_t memory = 0;   // the accumulators' budget
    std::int64_t slice = 0;
    // What the pieces' own pass made of the volumes, when it made them.
    std::unique_ptr<RecoveryFirstPass> firstPass;
    std::vector<PieceDigest> files;  // as written, for the checksum file
};

struct SplitJob {
    explicit SplitJob(EngineContext& context) : ctx(context), request(context.request) {}

    EngineContext& ctx;
    const JobRequest& request;
    JobOutcome outcome;
    std::string key;
    SplitSource source;
    bool floppy = false;
    std::string folder;                               // of the pieces and set files; ends with '/'
    std::int64_t needed = 0;                          // pieces the source's size at the start makes
    PieceSequence names = PieceSequence::Numbered();  // the current piece's
    std::int64_t usableNames = 0;
    // What this run created on the medium in the drive, in order: what an
    // interruption takes away again.
    std::vector<std::string> made;
    std::optional<KeystreamCipher> cipher;
    SplitRecovery recovery;

    bool Cancelled() const { return ctx.progress.cancelled.load(); }
    // The bar shows what the pieces hold, not what was read ahead.
    void Written(std::int64_t bytes) {
        ctx.progress.bytesDone.fetch_add(bytes, std::memory_order_relaxed);
    }
    // The names from the first piece's on.
    PieceSequence FirstNames() const;
    // Whether the current piece's name may be created: within the names
    // that can be made, and one the system takes.
    bool NameUsable() const;
    std::string PiecePath() const { return folder + names.name(); }

    // The error notice, then 1.
    int Fail(const char* message) const;
    int Fail(const char* message, const std::string& name, int error) const;

    // Removes what this run made on the medium in the drive, the last made
    // first; false, after naming it, when a file stays.
    bool RemoveMade();
};

}  // namespace cleavix
