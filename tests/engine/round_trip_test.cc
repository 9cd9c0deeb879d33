// Split then join, over a table of sizes, piece sizes, keys and names: the
// joined file must equal the source byte for byte.

#include <gtest/gtest.h>

#include "engine/messages.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shell_command.h"

namespace cleavix {
namespace {

struct RoundTripCase {
    std::int64_t size;
    std::int64_t pieceSize;
    bool encrypted;
    std::string key;   // typed password (encrypted only)
    std::string seed;  // empty: numbered names
    bool settingsKey;  // the settings key in force
    std::int64_t fileBuffer;
    std::int64_t block;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.size << " bytes in pieces of " << c.pieceSize;
}

std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
    const RoundTripCase& c = info.param;
    return "s" + std::to_string(c.size) + "_p" + std::to_string(c.pieceSize) +
           (c.encrypted ? "_enc" + std::to_string(c.key.size()) : "_plain") +
           (c.seed.empty() ? "_num" : "_scr") + (c.settingsKey ? "_skey" : "") + "_b" +
           std::to_string(c.fileBuffer) + "_" + std::to_string(info.index);
}

class RoundTripTest : public EngineFixture, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, JoinGivesBackTheSource) {
    const RoundTripCase& c = GetParam();
    real.SetBufferSize(c.fileBuffer);
    blockSize = c.block;
    if (c.settingsKey) {
        settings.keyEnabled = Switch::kOn;
        settings.settingsKey = "設定のキー";
    }
    const std::string data = PatternBytes(c.size, static_cast<unsigned>(c.size + c.pieceSize));
    WriteBytes(dir / "source.bin", data);

    JobRequest split = SplitJob("source.bin", c.pieceSize);
    split.noPassword = !c.encrypted;
    split.keyText = c.encrypted ? c.key : "nothing";
    split.numberedNames = c.seed.empty();
    split.nameSeed = c.seed.empty() ? "nothing" : c.seed;
    ASSERT_EQ(Split(split), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(progress.bytesDone.load(), c.size);
    const std::int64_t pieces = PieceLayout(c.pieceSize, c.size).count();
    EXPECT_EQ(outcome.pieces, pieces);
    EXPECT_EQ(outcome.bytes, c.size);

    // Source, set file, checksum file and the pieces; nothing else.
    EXPECT_EQ(static_cast<std::int64_t>(dir.Names().size()), pieces + 3);
    std::string out;
    EXPECT_EQ(RunIn(dir.path(), "sha256sum -c --strict --quiet info.sha256", &out), 0) << out;
    const std::string firstPiece = c.seed.empty() ? "data1" : c.seed;
    if (c.encrypted && c.size > 16) {
        EXPECT_NE(ReadBytes(dir / firstPiece).substr(0, 16), data.substr(0, 16));
    }

    ASSERT_EQ(std::rename((dir / "source.bin").c_str(), (dir / "original.bin").c_str()), 0);
    notices.answers = {true};
    JobRequest join = JoinJob(c.encrypted ? c.key : "");
    ASSERT_EQ(Join(join), 0) << ::testing::PrintToString(notices.Texts());
    EXPECT_EQ(ReadBytes(dir / "source.bin") == data, true);
    EXPECT_EQ(progress.bytesDone.load(), c.size);
    EXPECT_EQ(outcome.joinedName, "source.bin");
    EXPECT_EQ(outcome.pieces, pieces);
    EXPECT_EQ(outcome.bytes, c.size);
    // Pieces and set file were deleted as asked.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"original.bin", "source.bin"}));
}

const std::string kLongKey = PatternBytes(254, 7);

INSTANTIATE_TEST_SUITE_P(
    Table, RoundTripTest,
    ::testing::Values(
        RoundTripCase{0, 1000, false, "", "", false, kDefaultFileBufferSize, kEngineBlockSize},
        RoundTripCase{1, 1000, false, "", "", false, kDefaultFileBufferSize, kEngineBlockSize},
        RoundTripCase{499, 500, true, "k", "", false, 3, 7},
        RoundTripCase{500, 500, false, "", "", false, kDefaultFileBufferSize, kEngineBlockSize},
        RoundTripCase{501, 500, true, kLongKey, "", false, 5, 500},
        RoundTripCase{3000, 1000, true, "パスワード", "", false, kDefaultFileBufferSize, 64},
        RoundTripCase{2500, 1000, true, "abc", "Piece1", false, 7, 3},
        RoundTripCase{2500, 1000, false, "", "my piece", false, kDefaultFileBufferSize,
                      kEngineBlockSize},
        RoundTripCase{2500, 1000, true, "", "", false, kDefaultFileBufferSize, kEngineBlockSize},
        RoundTripCase{2500, 1000, true, "ignored", "", true, kDefaultFileBufferSize, 999},
        RoundTripCase{0, 0, true, "k", "", false, kDefaultFileBufferSize, kEngineBlockSize},
        RoundTripCase{5 * 1000 * 1000 + 17, 2 * 1000 * 1000, true, kLongKey, "Big0", false,
                      kDefaultFileBufferSize, kEngineBlockSize},
        RoundTripCase{3 * 1000 * 1000, 1000 * 1000, false, "", "", false, 4096, 100000}),
    CaseName);

}  // namespace
}  // namespace cleavix
