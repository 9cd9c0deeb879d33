#pragma once
// Where a join's bytes go: a file of its own, created under a hidden
// temporary name in the output folder and named only once it is whole and
// checked, so that no failure or kill leaves a part of it under its name;
// or the stream the front end handed in, which is flushed and left open
// for its owner.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/status.h"
#include "engine/engine_context.h"
#include "piece_failure.h"
#include "platform/file_system.h"

namespace cleavix {

class JoinOutput {
  public:
    explicit JoinOutput(EngineContext& ctx) : ctx_(ctx) {}

    // The joined bytes go into `stream`, which is never closed here.
    void UseStream(WritableFile& stream) { out_ = &stream; }
    // The temporary for the joined file `name`, of permission bits `mode`,
    // in the output folder. A name taken already fails, as does a folder
    // with less room than `needed` bytes, when that is known.
    [[nodiscard]] Status Create(const std::string& name, unsigned mode,
                                std::optional<std::int64_t> needed);

    // The joined file takes this modification time (nanoseconds since the
    // epoch) once its last byte is in, before it is named: the source's,
    // as the split recorded it. Nothing leaves the time of the join.
    void TakeTime(std::optional<std::int64_t> nanoseconds) { time_ = nanoseconds; }

    bool isStream() const { return ctx_.joinedSink != nullptr; }
    // Where the joined bytes are written, once created or handed in.
    WritableFile& stream() { return *out_; }
    // The joined file itself; null for a stream.
    WritableFile* file() { return joined_.get(); }
    // The joined file's name in messages: standard output is "-".
    std::string shownName() const { return isStream() ? "-" : name_; }

    // A write failed with `error`: the write error; a file is closed after
    // it, and a failed close is told too.
    [[nodiscard]] Status WriteFailed(int error);
    // A piece that failed on a crew's thread, as told on the job's; a
    // failed write closes the file as WriteFailed does.
    [[nodiscard]] Status PieceFailed(const PieceFailure& failure);

    // Every byte is in and checked: the file synced and then named (never
    // replacing a file), its folder synced; a stream flushed.
    [[nodiscard]] Status Finish();
    // The file holds a damaged piece and is of no use: closed and removed.
    void Discard();
    // Removed, for the join to start again from rebuilt pieces.
    void Remove();
    // After a failure: the file closed; a close that fails too, as a
    // failure to tell after the first.
    [[nodiscard]] Status Abandon();
    // Whatever made the join fail, the file goes, unless it was named.
    void Drop();

  private:
    std::string FinalPath() const;
    Status Name();
    Status Fail(const char* message, int error) const;

    EngineContext& ctx_;
    std::string name_;
    std::unique_ptr<WritableFile> joined_;  // the joined file, when not a stream
    std::string temporaryPath_;             // its name until it is whole
    bool named_ = false;                    // under its own name: the join's result
    bool closed_ = false;
    WritableFile* out_ = nullptr;  // where the joined bytes go
    std::optional<std::int64_t> time_;
};

}  // namespace cleavix
