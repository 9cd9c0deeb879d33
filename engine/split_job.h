#pragma once
// What every step and route of one split shares: the request, the source,
// where the pieces go and under which names, the keystream, the recovery
// volumes' plan, and the files this run made on the medium in the drive.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/status.h"
#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "engine/piece_sequence.h"
#include "keystream_cipher.h"
#include "recovery_writer.h"
#include "split_source.h"

namespace cleavix {

// How a step of the copy ended when it may turn the copy another way
// rather than fail: a plain transfer the system cannot make (the streamed
// copy goes on from the same byte), or a removable medium that ran out of
// room in the middle of a file (written again from its start on another).
struct [[nodiscard]] SplitStep {
    enum class Turn { kNone, kFallBack, kRewrite };

    SplitStep() = default;
    // A step that went on, or failed with `failure`; implicit, so that a
    // step returns a failure as it is.
    SplitStep(Status failure)  // NOLINT(google-explicit-constructor)
        : status(std::move(failure)) {}
    static SplitStep FallBack() { return SplitStep(Turn::kFallBack, {}); }
    // `unmet`: the failure to tell should the file not be written again.
    static SplitStep Rewrite(Status unmet) { return SplitStep(Turn::kRewrite, std::move(unmet)); }

    bool done() const { return status.ok() && turn == Turn::kNone; }

    Turn turn = Turn::kNone;
    Status status;

  private:
    SplitStep(Turn t, Status s) : turn(t), status(std::move(s)) {}
};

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
    // The file an age stream deciphers into, for the checksum file; unset
    // for a set of no age stream.
    std::optional<std::string> agePlainName;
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

    // The failure told with this error notice.
    static Status Fail(const char* message);
    static Status Fail(const char* message, const std::string& name, int error);
    // `more`'s notices after those `status` holds; `more` itself when
    // `status` holds none. A step that stops at an interruption returns
    // Status::Cancelled(), and the split says what it left.
    static void Append(Status& status, Status more);

    // Removes what this run made on the medium in the drive, the last made
    // first; a failure naming each file that stays.
    Status RemoveMade();
};

}  // namespace cleavix
