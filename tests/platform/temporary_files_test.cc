// Files that appear under their names only whole: the temporaries that
// stand for them, the sweep of those whose owner died, and the rename that
// never replaces.

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/posix_file_system.h"
#include "platform/temporary_names.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

TEST(TemporaryNamesTest, OnlyTheShapeWeGiveIsOurs) {
    EXPECT_TRUE(IsTemporaryName(TemporaryName("movie.mkv", "Ab12Cd")));
    EXPECT_EQ(TemporaryName("a b", "Ab12Cd"), ".a b.cleavix-Ab12Cd");
    for (const char* other :
         {".movie.cleavix-Ab12C", "movie.cleavix-Ab12Cd", ".movie.cleavix-Ab12C!",
          ".cleavix-Ab12Cd", ".movie.cleavix-Ab12Cde"}) {
        EXPECT_FALSE(IsTemporaryName(other)) << other;
    }
    // A long name is cut where no UTF-8 character is split.
    std::string name(kTemporaryNamePart - 1, 'a');
    name += "\xE3\x81\x82";  // three bytes across the cut
    const std::string temp = TemporaryName(name, "Ab12Cd");
    EXPECT_EQ(temp, "." + std::string(kTemporaryNamePart - 1, 'a') + ".cleavix-Ab12Cd");
}

TEST(TemporaryFilesTest, RenameNoReplaceLeavesATakenName) {
    TempFolder dir;
    PosixFileSystem fs;
    WriteBytes(dir / "from", "new");
    WriteBytes(dir / "to", "the user's own");
    EXPECT_EQ(fs.RenameNoReplace(dir / "from", dir / "to").error, EEXIST);
    EXPECT_EQ(ReadBytes(dir / "to"), "the user's own");
    ASSERT_EQ(symlink("nowhere", (dir / "link").c_str()), 0);
    EXPECT_EQ(fs.RenameNoReplace(dir / "from", dir / "link").error, EEXIST);
    ASSERT_TRUE(fs.RenameNoReplace(dir / "from", dir / "free").ok());
    EXPECT_EQ(ReadBytes(dir / "free"), "new");
}

// The sweep takes a temporary only once no process holds it open.
TEST(TemporaryFilesTest, TheSweepLeavesLiveTemporaries) {
    TempFolder dir;
    PosixFileSystem fs;
    std::string path;
    OpenResult<WritableFile> live = fs.CreateTemporary(dir.path(), "joined.bin", 0600, &path);
    ASSERT_TRUE(live.ok());
    EXPECT_TRUE(IsTemporaryName(path.substr(dir.path().size())));
    fs.RemoveAbandonedTemporaries(dir.path());
    EXPECT_TRUE(fs.Lstat(path).exists());
    ASSERT_TRUE(live.file->Close().ok());
    // A second name of someone's file in our shape is no temporary of ours.
    WriteBytes(dir / "mine", "the user's own");
    const std::string linked = dir / TemporaryName("mine", "Xy12Zw");
    ASSERT_EQ(link((dir / "mine").c_str(), linked.c_str()), 0);
    fs.RemoveAbandonedTemporaries(dir.path());
    EXPECT_FALSE(fs.Lstat(path).exists());
    EXPECT_TRUE(fs.Lstat(linked).exists());
}

}  // namespace
}  // namespace cleavix
