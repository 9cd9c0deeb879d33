// The joined file takes back the source's modification time, as the split
// recorded it, on every route a file is joined on; without that record,
// or into a stream, the time of the join stays.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/checksum_file.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

const std::string kSource = PatternBytes(2500, 5);
// Past what the keystream precomputes: the pieces go in order.
const std::string kLongKey(30000, 'k');

struct TimeCase {
    const char* what;
    std::string key;  // empty: a plain set
    bool checksums = true;
    bool elsewhere = false;           // joined into another folder
    std::optional<Fault> fault = {};  // the join's file layer
    bool takesTime = true;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.what;
}

class JoinedTimeTest : public EngineFixture, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(JoinedTimeTest, TheJoinedFileHasTheSourcesTimeWhenRecorded) {
    const TimeCase& c = GetParam();
    WriteBytes(dir / "src.bin", kSource);
    SetModifiedNs(dir / "src.bin", kOldTimeNs);
    JobRequest split = SplitJob("src.bin", 1000);
    split.noPassword = c.key.empty();
    split.keyText = c.key;
    split.writeChecksum = c.checksums;
    ASSERT_EQ(Split(split), 0);
    ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);

    TempFolder other;
    JobRequest join = JoinJob(c.key);
    if (c.elsewhere) join.outputDir = other.path();
    if (c.fault) files.Arm(*c.fault);
    ASSERT_EQ(Join(join), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    const std::string joined = (c.elsewhere ? other.path() : dir.path()) + "src.bin";
    EXPECT_TRUE(ReadBytes(joined) == kSource);
    const std::int64_t time = real.Stat(joined).modifiedNs;
    if (c.takesTime) {
        EXPECT_EQ(time, kOldTimeNs);
    } else {
        EXPECT_GT(time, kOldTimeNs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinedTimeTest,
    ::testing::Values(TimeCase{"plain, side by side", ""},
                      TimeCase{"encrypted, side by side", "opensesame"},
                      TimeCase{"encrypted, in order", kLongKey},
                      TimeCase{"into another folder", "", true, true},
                      TimeCase{"without a checksum file", "", false, false, {}, false},
                      // The file is whole: a time refused leaves the join's.
                      TimeCase{"the time refused", "", true, false,
                               Fault{FaultOp::kSetTime, "src.bin", 1, 0, EPERM}, false}),
    [](const auto& info) { return RowName(info.param.what); });

// A stream is the front end's, not a file of the join's: it is never given
// a time.
class TimelessSink : public WritableFile {
  public:
    std::string bytes;
    bool timed = false;
    IoStatus Write(const char* data, std::int64_t size) override {
        bytes.append(data, static_cast<std::size_t>(size));
        return {};
    }
    IoStatus Flush() override { return {}; }
    IoStatus Sync() override { return {}; }
    IoStatus SetModifiedTime(std::int64_t) override {
        timed = true;
        return {};
    }
    IoStatus Close() override { return {}; }
};

class StreamTimeTest : public EngineFixture {};

TEST_F(StreamTimeTest, AStreamIsNeverGivenTheSourcesTime) {
    WriteBytes(dir / "src.bin", kSource);
    SetModifiedNs(dir / "src.bin", kOldTimeNs);
    ASSERT_EQ(Split(SplitJob("src.bin", 1000)), 0);
    ASSERT_EQ(std::remove((dir / "src.bin").c_str()), 0);
    TimelessSink sink;
    const JobRequest job = JoinJob();
    EngineContext ctx{job, settings, notices, progress, files, fallbackKey, blockSize, {}};
    ctx.joinedSink = &sink;
    ASSERT_EQ(Told(RunJoin(ctx)), 0);
    EXPECT_TRUE(sink.bytes == kSource);
    EXPECT_FALSE(sink.timed);
}

}  // namespace
}  // namespace cleavix
