// The operations behind a job's private work folder: the removal of a
// whole tree that never leaves it, and the folder lock that tells a live
// owner from a dead one.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

TEST(FolderTreeTest, RemoveTreeTakesEverythingInsideAndNothingOutside) {
    TempFolder outside;
    WriteBytes(outside / "precious", "keep");
    ASSERT_EQ(::mkdir((outside / "folder").c_str(), 0700), 0);
    WriteBytes(outside / "folder/inner", "keep too");

    TempFolder dir;
    PosixFileSystem fs;
    const std::string tree = dir / "tree";
    ASSERT_EQ(::mkdir(tree.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((tree + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((tree + "/sub/deep").c_str(), 0700), 0);
    WriteBytes(tree + "/sub/deep/x.txt", "x");
    WriteBytes(tree + "/top", "t");
    ASSERT_EQ(::symlink((outside / "precious").c_str(), (tree + "/file-link").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "folder").c_str(), (tree + "/sub/folder-link").c_str()), 0);
    // A folder its maker closed to writing still goes.
    ASSERT_EQ(::mkdir((tree + "/closed").c_str(), 0700), 0);
    WriteBytes(tree + "/closed/kept", "k");
    ASSERT_EQ(::chmod((tree + "/closed").c_str(), 0500), 0);

    ASSERT_TRUE(fs.RemoveTree(tree + "/").ok());
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_EQ(ReadBytes(outside / "precious"), "keep");
    EXPECT_EQ(ReadBytes(outside / "folder/inner"), "keep too");

    // A link in the tree's own place is removed as a link.
    ASSERT_EQ(::symlink((outside / "folder").c_str(), (dir / "linked").c_str()), 0);
    ASSERT_TRUE(fs.RemoveTree(dir / "linked").ok());
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_EQ(ReadBytes(outside / "folder/inner"), "keep too");
    EXPECT_EQ(fs.RemoveTree(dir / "missing").error, ENOENT);
}

TEST(FolderTreeTest, AFolderLockHasOneHolderAtATime) {
    TempFolder dir;
    PosixFileSystem fs;
    const std::string folder = dir / "work/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    {
        OpenResult<FolderLock> held = fs.LockFolder(folder);
        ASSERT_TRUE(held.ok()) << held.error;
        EXPECT_EQ(fs.LockFolder(folder).error, EWOULDBLOCK);
    }
    OpenResult<FolderLock> again = fs.LockFolder(folder);
    ASSERT_TRUE(again.ok()) << again.error;
    // The folder removed under its lock: a later holder learns it went.
    ASSERT_TRUE(fs.RemoveTree(folder).ok());
    EXPECT_EQ(fs.LockFolder(folder).error, ENOENT);

    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
    EXPECT_FALSE(fs.LockFolder(dir / "link").ok());
}

}  // namespace
}  // namespace cleavix
