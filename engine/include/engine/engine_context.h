#pragma once
// Everything a split or a join works with, handed in by whoever runs it (a
// worker thread of the desktop program, the command-line tool, a test).

#include <cstdint>
#include <string>

#include "common/fallback_key.h"
#include "common/job_record.h"
#include "common/notices.h"
#include "common/settings_record.h"
#include "common/status.h"
#include "engine/password_check.h"
#include "platform/file_system.h"

namespace cleavix {

// The engine moves data in blocks this large: one read and one write each,
// straight between the files and one buffer.
inline constexpr std::int64_t kEngineBlockSize = 1 << 20;

struct EngineContext {
    const JobRequest& request;
    const SettingsRecord& settings;
    NoticeSink& notices;
    JobProgress& progress;
    FileSystem& files;
    const FallbackKey& fallbackKey;
    std::int64_t blockSize = kEngineBlockSize;
    // Split only: where the file to split is read from when it is not
    // workDir + targetName (an archive made elsewhere for the job). The
    // pieces and the set file still go where the request says.
    std::string sourcePath;
    // Split only: the data come from here (a pipe) instead, their size
    // known only at the end; the set file records request.targetName.
    ReadableFile* sourceStream = nullptr;
    // Join only: where the joined data go instead of a new file (standard
    // output). The join then asks nothing, deletes nothing, checks each
    // piece before the next one goes out, and leaves the file open.
    WritableFile* joinedSink = nullptr;
    // Split only: the memory the recovery volumes' accumulators may take
    // in one pass; 0 for the machine's budget (RecoveryMemoryBudget).
    std::int64_t recoveryMemory = 0;
};

// The key an encrypted job runs with, into `key`: the request's keyText,
// replaced by the settings key when that is in force, then by the fallback
// key when nothing is left; as its code page 932 bytes, as copies on
// Japanese Windows key the stream, when CP932 can write it (an ASCII key is
// its own CP932 form). Fails when the fallback key is needed but was not
// loaded.
[[nodiscard]] Status SettleKey(const EngineContext& ctx, std::string& key);

// A settled key checked against a set's stored password check. Versions
// that keyed the stream with the password's UTF-8 bytes made the check
// over those: when the CP932 bytes do not match, their UTF-8 reading is
// tried, and `key` becomes it when it matches. (A character that shares
// its CP932 form with another, such as U+301C with U+FF5E, reads back as
// the other, so a set made so with it is not found this way.)
PasswordVerdict MatchSettledKey(std::string& key, const PasswordCheck& stored);
}  // namespace cleavix
