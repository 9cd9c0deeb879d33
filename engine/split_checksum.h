#pragma once
// The split's checksum file: the pieces' digests, the recovery volumes'
// and, for an encrypted set, the password check, computed beside the copy.
// Written after the last piece and the volumes, beside where the set file
// goes, and synced like it on the removable destination.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/password_check.h"
#include "split_job.h"
#include "split_route.h"
#include "thread_pool.h"

namespace cleavix {

class SplitChecksumFile {
  public:
    explicit SplitChecksumFile(SplitJob& job) : job_(job) {}
    SplitChecksumFile(const SplitChecksumFile&) = delete;
    SplitChecksumFile& operator=(const SplitChecksumFile&) = delete;

    // The password hash takes its time beside the copy, not before it.
    void BeginPasswordCheck();

    // What the file takes: its text's size, or 0 when the text cannot be
    // made. Made once, from the route's digests.
    std::int64_t Bytes(SplitRoute& route);

    // Writes the file, created new. `full`, on the removable destination,
    // makes room on another medium when the one in the drive turns out
    // full, and the file goes there.
    [[nodiscard]] Status Write(SplitRoute& route, const std::function<Status()>& full);

  private:
    const std::optional<std::string>& Text(SplitRoute& route);
    std::optional<std::string> Build(SplitRoute& route);
    SplitStep WriteOnce();

    SplitJob& job_;
    std::optional<std::string> text_;
    bool built_ = false;
    // Waited for, if still running, when the file goes: before the job and
    // its key, which the check reads.
    Pending<std::optional<PasswordCheck>> passwordCheck_;
};

}  // namespace cleavix
