#pragma once
// A folder, a file layer with its fault seam, recorded notices and the
// records a job runs with, for the split and join tests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/fallback_key.h"
#include "common/job_record.h"
#include "common/settings_record.h"
#include "common/status.h"
#include "engine/checksum_file.h"
#include "engine/engine_context.h"
#include "engine/join.h"
#include "engine/piece_names.h"
#include "engine/split.h"
#include "platform/posix_file_system.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/recording_notice_sink.h"
#include "tests/support/temp_folder.h"

namespace cleavix {

// A test's own fallback key; the installed one lives in the configuration.
inline constexpr const char* kTestFallbackKey = "qwertyuiopasd";

class EngineFixture : public ::testing::Test {
  public:
    TempFolder dir;
    PosixFileSystem real;
    FaultyFileSystem files{real};
    RecordingNoticeSink notices;
    SettingsRecord settings;
    JobProgress progress;
    FallbackKey fallbackKey{kTestFallbackKey, ""};
    std::int64_t blockSize = kEngineBlockSize;
    // When set, jobs run on this layer instead of `files`.
    std::unique_ptr<FileSystem> layer;
    // What a join's rebuild starts par2 with; it passes every start on
    // until a test arms it.

    JobOutcome outcome;  // of the last Split or Join

    // A split of dir/name as the split dialog prepares it.
    JobRequest SplitJob(const std::string& name, std::int64_t pieceSize) const {
        JobRequest job;
        job.workDir = dir.path();
        job.targetName = name;
        job.files = {dir / name};
        job.pieceSize = pieceSize;
        job.keyText = "nothing";
        job.nameSeed = "nothing";
        // The encrypted sets of these tests are the keystream's; the age
        // stream's have tests of their own.
        job.cipher = Cipher::kKeystream;
        return job;
    }
    // A join of the set file dir/setName with the typed password.
    JobRequest JoinJob(const std::string& key = "", const std::string& setName = "info.set") const {
        JobRequest job;
        job.workDir = dir.path();
        job.targetName = dir / setName;
        job.keyText = key;
        return job;
    }

    // 0 when the run succeeded, else 1; the whole outcome stays in
    // `outcome`, and its failure is told on `notices`, as the worker does.
    int Split(const JobRequest& job) {
        EngineContext ctx{job, settings, notices, progress, Layer(), fallbackKey, blockSize, {}};
        return Told(RunSplit(ctx));
    }
    int Join(const JobRequest& job) {
        EngineContext ctx{job, settings, notices, progress, Layer(), fallbackKey, blockSize, {}};
        return Told(RunJoin(ctx));
    }
    // The outcome kept, its status raised as the worker raises it.
    int Told(JobOutcome ended) {
        outcome = std::move(ended);
        RaiseStatus(notices, settings, outcome.status);
        return outcome.ok() ? 0 : 1;
    }
    std::vector<std::string> Errors() const { return notices.TextsOf(NoticeKind::kError); }
    // What each error notice carried beside its text, with this test's
    // folder written "DIR/".
    std::vector<std::optional<FailureDetail>> ErrorDetails() const {
        std::vector<std::optional<FailureDetail>> details = notices.ErrorDetails();
        for (std::optional<FailureDetail>& d : details) ShortenFolder(d);
        return details;
    }
    // The texts and details that the last job's status carries, read as a
    // value beside what the notices showed.
    std::vector<std::string> StatusTexts() const {
        std::vector<std::string> texts;
        for (const StatusNotice& n : outcome.status.notices()) texts.push_back(n.text);
        return texts;
    }
    std::vector<std::optional<FailureDetail>> StatusDetails() const {
        std::vector<std::optional<FailureDetail>> details;
        for (const StatusNotice& n : outcome.status.notices()) {
            details.push_back(n.detail);
            ShortenFolder(details.back());
        }
        return details;
    }

    // The checksum file of the pieces `names` as they lie in the folder now,
    // as a split writes it; with the key of an encrypted set.
    void WriteChecksums(const std::vector<std::string>& names, std::int64_t pieceSize,
                        std::int64_t joinedSize, const std::optional<std::string>& key = {}) {
        ChecksumRecord r;
        r.pieceSize = pieceSize;
        r.joinedSize = joinedSize;
        for (const std::string& name : names) {
            r.pieces.push_back({name, Sha256Of(ReadBytes(dir / name))});
        }
        if (key) r.password = MakePasswordCheck(*key);
        WriteBytes(dir / kChecksumFileName, BuildChecksumText(r));
    }
    FileSystem& Layer() { return layer ? *layer : files; }

  private:
    void ShortenFolder(std::optional<FailureDetail>& d) const {
        if (d && d->path.rfind(dir.path(), 0) == 0) d->path.replace(0, dir.path().size(), "DIR/");
    }
};

// A 2500-byte source src.bin, to be cut into pieces of 1000.
class SplitTest : public EngineFixture {
  public:
    JobRequest Prepared(std::int64_t size = 2500) {
        WriteBytes(dir / "src.bin", PatternBytes(size));
        return SplitJob("src.bin", 1000);
    }
};

// The bytes of the set that JoinTest::MakeSet lays out.
inline const std::string kJoinData = PatternBytes(2500, 42);

class JoinTest : public EngineFixture {
  public:
    // What a plain numbered split of src.bin (2500 bytes in pieces of 1000)
    // leaves: data1, data2, data3 and info.set; the source itself is gone.
    void MakeSet() {
        for (int n = 1; n <= 3; ++n) {
            WriteBytes(dir / NumberedName(n), kJoinData.substr((n - 1) * 1000, 1000));
        }
        WriteBytes(dir / "info.set", "src.bin no 1 1 1");
    }
};

// A time no test run can give a file by writing it: 2009, to the
// nanosecond.
inline constexpr std::int64_t kOldTimeNs = 1'234'567'890'123'456'789;

// Gives the file the modification time `ns` (nanoseconds since the epoch).
inline void SetModifiedNs(const std::string& path, std::int64_t ns) {
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A test name made of a table row's description.
inline std::string RowName(std::string what) {
    for (char& c : what) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return what;
}

}  // namespace cleavix
