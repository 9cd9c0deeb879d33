// --parts N: the piece size worked out from the file's size.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/split_command.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

TEST(PiecesForPartsTest, CeilingOfSizeOverParts) {
    struct Case {
        std::int64_t bytes, parts, pieceBytes;
    };
    const Case cases[] = {
        {2500, 3, 834},
        {3000, 3, 1000},
        {9, 4, 3},
        {10, 4, 3},
        {1, 1, 1},
        {2, 5, 1},  // fewer bytes than parts: one byte a piece
        {0, 5, 1},  // an empty file still has a size the split takes
        {9223372036854775807, 2, 4611686018427387904},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PieceBytesForParts(c.bytes, c.parts), c.pieceBytes) << c.bytes << "/" << c.parts;
}

class CliPartsTest : public CliRunTest {
  protected:
    void SetUp() override { WriteCliSettings(scratch_.path(), kDirectSplitSettings); }
    std::vector<std::int64_t> PieceSizes() {
        std::vector<std::int64_t> sizes;
        for (int i = 1; std::filesystem::exists(job_ / ("data" + std::to_string(i))); ++i)
            sizes.push_back(static_cast<std::int64_t>(
                std::filesystem::file_size(job_ / ("data" + std::to_string(i)))));
        return sizes;
    }
};

// N pieces holding data, the last shorter; an exact multiple ends, as
// every split does, with an empty piece after them.
TEST_F(CliPartsTest, CutsIntoThatManyPieces) {
    struct Case {
        std::int64_t bytes;
        const char* parts;
        std::vector<std::int64_t> sizes;
    };
    const Case cases[] = {
        {2500, "3", {834, 834, 832}},
        {3000, "3", {1000, 1000, 1000, 0}},
        {5, "1", {5, 0}},
        {7, "2", {4, 3}},
    };
    for (const Case& c : cases) {
        for (const std::string& name : job_.Names()) std::filesystem::remove(job_ / name);
        WriteBytes(job_ / "f.bin", PatternBytes(static_cast<std::size_t>(c.bytes)));
        const CliRun run = Run({"split", "--parts", c.parts, "-q", job_ / "f.bin"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(PieceSizes(), c.sizes) << c.bytes << " in " << c.parts;
    }
}

TEST_F(CliPartsTest, RefusedWhereTheSizeIsNotKnown) {
    WriteBytes(job_ / "f.bin", PatternBytes(100));
    const std::vector<std::vector<std::string>> refused{
        {"split", "--parts", "0", job_ / "f.bin"},
        {"split", "--parts", "-2", job_ / "f.bin"},
        {"split", "--parts", "two", job_ / "f.bin"},
        {"split", "--parts", "2", "--size", "1", job_ / "f.bin"},
        {"split", "--parts", "2", "--name", "n", "-"},
        {"split", "--parts", "2", "--compress", job_ / "f.bin"},
        {"split", "--parts", "2", job_ / "f.bin", job_ / "f.bin"},
        {"split", "--parts", "2", "/dev/null"},
    };
    for (const std::vector<std::string>& args : refused) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args[2] << " " << args[3] << ": " << run.err;
    }
    EXPECT_EQ(job_.Names(), std::vector<std::string>{"f.bin"});
}

}  // namespace
}  // namespace cleavix::cli
