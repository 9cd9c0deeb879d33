#pragma once
// A split with a password into one age stream (docs/age.md), cut into
// pieces: the set file and the checksum file see a plain set of NAME.age,
// which cat, a batch file or any copy joins into an age file that any age
// tool opens with the password. The stream is sealed from the source as the
// pieces are cut, so every route cuts it as it cuts a plain file.

#include <string>

#include "common/job_record.h"
#include "common/status.h"
#include "engine/engine_context.h"
#include "split_job.h"

namespace cleavix {

// Whether the context's split writes an age stream (engine/stored_size.h).
bool SplitsIntoAgeStream(const EngineContext& ctx);

// The split as the set records it: NAME.age, with no password.
class AgeSplit {
  public:
    explicit AgeSplit(const EngineContext& ctx);
    AgeSplit(const AgeSplit&) = delete;
    AgeSplit& operator=(const AgeSplit&) = delete;
    ~AgeSplit();

    // What the split runs with: the request of the set it leaves.
    EngineContext& context() { return context_; }

    // Once the source is open: the head made with the password (scrypt, at
    // the request's work factor) and the source replaced by the stream
    // sealed from it. A failure.
    [[nodiscard]] Status SealSource(SplitJob& job) const;

  private:
    JobRequest request_;
    EngineContext context_;
    std::string passphrase_;
    std::string plainName_;   // NAME, what the stream deciphers into
    std::string sourceName_;  // the source as the user knows it
};

}  // namespace cleavix
