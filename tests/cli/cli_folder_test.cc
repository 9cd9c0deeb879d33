// A folder given as FILE: packed with its tree by the split, unpacked back
// by the join, through the built cleavix-cli.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

namespace fs = std::filesystem;

// Seconds since 1970 of a path's modification time, not through a link.
long long Mtime(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : -1;
}

void SetMtime(const std::string& path, long long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class CliFolderTest : public CliRunTest {
  protected:
    void SetUp() override {
        WriteCliSettings(scratch_.path(), kDirectSplitSettings);
        tree_ = job_ / "my tree";
        fs::create_directories(tree_ + "/sub/deeper");
        fs::create_directories(tree_ + "/empty");
        WriteBytes(tree_ + "/a b.txt", PatternBytes(5000, 1));
        WriteBytes(tree_ + "/sub/日本語.bin", PatternBytes(1200, 2));
        WriteBytes(tree_ + "/sub/deeper/\xe9t\xe9.raw", "latin-1 name");
        WriteBytes(tree_ + "/sub/deeper/empty file", "");
        fs::create_symlink("a b.txt", tree_ + "/link");
        // Folders last, deepest first, since their contents bump them.
        const std::vector<std::pair<std::string, long long>> times = {
            {"/a b.txt", 1500000000}, {"/sub/日本語.bin", 1500000100}, {"/sub/deeper", 1400000000},
            {"/sub", 1400000100},     {"/empty", 1400000200},          {"", 1400000300}};
        for (const auto& [path, time] : times) SetMtime(tree_ + path, time);
    }

    // The tree as it came back under `root`, compared with the one made.
    void ExpectTree(const std::string& root) {
        EXPECT_EQ(NamesIn(root + "/"), (std::vector<std::string>{"a b.txt", "empty", "sub"}));
        EXPECT_EQ(ReadBytes(root + "/a b.txt"), PatternBytes(5000, 1));
        EXPECT_EQ(ReadBytes(root + "/sub/日本語.bin"), PatternBytes(1200, 2));
        EXPECT_EQ(ReadBytes(root + "/sub/deeper/\xe9t\xe9.raw"), "latin-1 name");
        EXPECT_TRUE(fs::is_regular_file(root + "/sub/deeper/empty file"));
        EXPECT_TRUE(fs::is_empty(root + "/empty"));
        EXPECT_EQ(Mtime(root + "/a b.txt"), 1500000000);
        EXPECT_EQ(Mtime(root + "/sub/日本語.bin"), 1500000100);
        EXPECT_EQ(Mtime(root + "/sub/deeper"), 1400000000);
        EXPECT_EQ(Mtime(root + "/sub"), 1400000100);
        EXPECT_EQ(Mtime(root + "/empty"), 1400000200);
        EXPECT_EQ(Mtime(root), 1400000300);
    }

    std::string tree_;
};

TEST_F(CliFolderTest, SplitThenJoinElsewhereGivesTheTreeBack) {
    const CliRun s = Run({"split", "--size", "1", tree_});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    // The link inside is not followed, and the user is told.
    EXPECT_NE(s.err.find("次のものは書庫に入れませんでした。\n" + tree_ +
                         "/link\nシンボリックリンクは書庫に入れませんでした。"),
              std::string::npos)
        << s.err;
    const std::vector<std::string> names = job_.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "info.set"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "data2"), names.end());

    TempFolder out;
    const CliRun j = Run({"join", "--output-dir", out.path(), job_ / "info.set"});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    EXPECT_EQ(out.Names(), std::vector<std::string>{"my tree"});
    ExpectTree(out / "my tree");
}

// The tree's name is taken where the join unpacks: nothing is written
// there, nothing of the extraction stays, and the archive is kept.
TEST_F(CliFolderTest, ATakenNameLeavesTheFolderAsItWas) {
    ASSERT_EQ(Run({"split", "--size", "1", tree_}).exitCode, 0);
    TempFolder out;
    fs::create_directories(out / "my tree");
    WriteBytes(out / "my tree/a b.txt", "the user's");
    const CliRun j = Run({"join", "--output-dir", out.path(), job_ / "info.set"});
    EXPECT_EQ(j.exitCode, 1);
    EXPECT_NE(j.err.find("my tree\n同じ名前のファイルがあるため、上書きしませんでした。"),
              std::string::npos)
        << j.err;
    EXPECT_EQ(out.Names(), (std::vector<std::string>{"data_lha.lzh", "my tree"}));
    EXPECT_EQ(NamesIn(out / "my tree/"), std::vector<std::string>{"a b.txt"});
    EXPECT_EQ(ReadBytes(out / "my tree/a b.txt"), "the user's");
}

TEST_F(CliFolderTest, PartsAreRefusedForAFolder) {
    const CliRun parts = Run({"split", "--parts", "3", tree_});
    EXPECT_EQ(parts.exitCode, 2);
    EXPECT_NE(parts.err.find("a folder is packed first"), std::string::npos) << parts.err;
    EXPECT_EQ(job_.Names(), std::vector<std::string>{"my tree"});
}

}  // namespace
}  // namespace cleavix::cli
