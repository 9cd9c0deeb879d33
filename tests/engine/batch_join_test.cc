// A set split with the self-join batch joins from "auto.bat" into the name
// on its line, as the batch would on Windows.

#include <gtest/gtest.h>

#include "engine/batch_file.h"
#include "engine/set_file.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

struct BatchRow {
    const char* what;
    std::string source;  // split from this name, with the batch
    std::int64_t size;
    std::int64_t pieceSize;
    std::string joined;  // what the join names the file
};

void PrintTo(const BatchRow& r, std::ostream* os) {
    *os << r.what;
}

class BatchJoinTest : public EngineFixture, public ::testing::WithParamInterface<BatchRow> {};

TEST_P(BatchJoinTest, JoinsIntoTheNameOnTheBatchLine) {
    const BatchRow& row = GetParam();
    const std::string data = PatternBytes(row.size, 5);
    WriteBytes(dir / row.source, data);
    settings.compressAlways = Switch::kOn;
    notices.answers = {true};  // the batch
    ASSERT_EQ(Split(SplitJob(row.source, row.pieceSize)), 0);
    ASSERT_TRUE(FileExists(dir / kBatchFileName));
    std::remove((dir / row.source).c_str());

    notices.Clear();
    notices.answers = {true};  // delete what was joined
    ASSERT_EQ(Join(JoinJob("", kBatchFileName)), 0) << ::testing::PrintToString(Errors());
    EXPECT_EQ(outcome.joinedName, row.joined);
    EXPECT_EQ(ReadBytes(dir / row.joined), data);
    // The pieces, the checksum file and the batch itself went.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{row.joined});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchJoinTest,
    ::testing::Values(
        BatchRow{"a plain name", "report.doc", 2500, 1000, "report.doc"},
        // Quoted and written in code page 932 on the line.
        BatchRow{"a Japanese name to quote", "レポート&1.bin", 2500, 1000, "レポート&1.bin"},
        // More pieces than one line holds: lines that append.
        BatchRow{"several lines", "many.bin", 400, 1, "many.bin"},
        // The line holds no word of which '_' were spaces.
        BatchRow{"spaces come back as written", "my file.bin", 2500, 1000, "my_file.bin"}),
    [](const ::testing::TestParamInfo<BatchRow>& info) { return RowName(info.param.what); });

// A batch no split wrote joins nothing, and everything stays.
TEST_F(JoinTest, BatchOfAnotherFormJoinsNothing) {
    WriteBytes(dir / "data1", "piece");
    WriteBytes(dir / kBatchFileName, "copy /b data1 ../escaped");
    notices.defaultAnswer = true;
    EXPECT_EQ(Join(JoinJob("", kBatchFileName)), 1);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{kBatchFileName, "data1"}));
    EXPECT_FALSE(FileExists(dir / "../escaped"));
}

}  // namespace
}  // namespace cleavix
