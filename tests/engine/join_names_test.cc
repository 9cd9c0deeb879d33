// Sets whose names are not UTF-8: made on Japanese Windows (code page 932),
// or made here from the bytes of another encoding.

#include <gtest/gtest.h>

#include "engine/name_encoding.h"
#include "engine/piece_names.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

// "データ一覧" in code page 932: every name the scrambler walks from it
// on these bytes differs from the names it walks from its UTF-8 form.
const std::string kCp932Seed = "\x83\x66\x81\x5b\x83\x5e\x88\xea\x97\x97";

class JoinNamesTest : public JoinTest {};

// A scrambled set from Windows, its pieces copied byte for byte or with
// their names converted to UTF-8 on the way: all three pieces are found.
TEST_F(JoinNamesTest, ScrambledCp932SetJoinsWhicheverWayItsNamesArrived) {
    for (const bool converted : {false, true}) {
        SCOPED_TRACE(converted ? "names converted" : "names byte for byte");
        std::string walked = kCp932Seed;
        for (int n = 1; n <= 3; ++n) {
            const std::string name = converted ? NameFromCp932(walked) : walked;
            ASSERT_TRUE(IsAcceptableName(name));
            WriteBytes(dir / name, kJoinData.substr((n - 1) * 1000, 1000));
            NextScrambledName(walked);
        }
        WriteBytes(dir / "info.set", "out.txt " + kCp932Seed + " 0 1 1");
        notices.defaultAnswer = true;
        ASSERT_EQ(Join(JoinJob()), 0) << testing::PrintToString(Errors());
        EXPECT_EQ(outcome.pieces, 3);
        EXPECT_EQ(ReadBytes(dir / "out.txt"), kJoinData);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
        std::remove((dir / "out.txt").c_str());
    }
}

// Made here from a file name that is neither UTF-8 nor CP932: it is kept as
// its bytes stand.
TEST_F(JoinNamesTest, SetMadeHereFromOtherBytesKeepsThem) {
    for (const bool numbered : {true, false}) {
        SCOPED_TRACE(numbered ? "numbered" : "scrambled");
        const std::string name =
            "\xfc"
            "ber.txt";  // "über" in Latin-1
        WriteBytes(dir / name, kJoinData);
        JobRequest split = SplitJob(name, 1000);
        split.numberedNames = numbered;
        split.nameSeed = "seed";
        ASSERT_EQ(Split(split), 0) << testing::PrintToString(Errors());
        ASSERT_EQ(std::remove((dir / name).c_str()), 0);
        notices.defaultAnswer = true;
        ASSERT_EQ(Join(JoinJob()), 0) << testing::PrintToString(Errors());
        EXPECT_EQ(outcome.pieces, 3);
        EXPECT_EQ(ReadBytes(dir / name), kJoinData);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
        std::remove((dir / name).c_str());
    }
}

}  // namespace
}  // namespace cleavix
