// Files that appear under their names only whole: the temporaries that
// stand for them, the sweep of those whose owner died, and the rename that
// never replaces.

#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Until it is whole a temporary is the user's alone, whatever the umask;
// its Sync, when it is whole, gives it the mode it was asked for.
TEST(TemporaryFilesTest, ATemporaryKeepsItsOwnModeUntilItsSync) {
    TempFolder dir;
    PosixFileSystem fs;
    const mode_t umask = ::umask(0277);
    std::string path;
    OpenResult<WritableFile> made = fs.CreateTemporary(dir.path(), "joined.bin", 0664, &path);
    ::umask(umask);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(fs.Lstat(path).mode, kTemporaryMode);
    ASSERT_TRUE(made.file->Write("whole", 5).ok());
    ASSERT_TRUE(made.file->Sync().ok());
    EXPECT_EQ(fs.Lstat(path).mode, 0664u & ~0277u);
    ASSERT_TRUE(made.file->Close().ok());
}

// A file of the temporaries' naming goes only as the program leaves one:
// of this user's and of the temporaries' own mode. The user's files of that
// name with another mode or owner stay.
TEST(TemporaryFilesTest, TheSweepTakesOnlyTemporariesAsTheyAreMade) {
    TempFolder dir;
    PosixFileSystem fs;
    std::string abandoned;
    OpenResult<WritableFile> made = fs.CreateTemporary(dir.path(), "joined.bin", 0644, &abandoned);
    ASSERT_TRUE(made.ok());
    ASSERT_TRUE(made.file->Close().ok());  // as a kill leaves it: never synced
    const std::string readable = dir / TemporaryName("notes.txt", "Ab12Cd");
    WriteBytes(readable, "the user's own");
    ASSERT_EQ(::chmod(readable.c_str(), 0644), 0);
    const std::string others = dir / TemporaryName("theirs.txt", "Ef34Gh");
    WriteBytes(others, "someone else's");
    ASSERT_EQ(::chmod(others.c_str(), kTemporaryMode), 0);
    // Only root can give a file away; otherwise the file is ours and goes.
    const bool givenAway = ::geteuid() == 0 && ::chown(others.c_str(), 65534, 65534) == 0;

    fs.RemoveAbandonedTemporaries(dir.path());
    EXPECT_FALSE(fs.Lstat(abandoned).exists());
    EXPECT_EQ(ReadBytes(readable), "the user's own");
    EXPECT_EQ(fs.Lstat(others).exists(), givenAway);
}

}  // namespace
}  // namespace cleavix
