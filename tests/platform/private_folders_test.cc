// The private folders of jobs and their sweep: a folder goes only when the
// program made it (its name, a real folder of this user's, the mark exactly
// as made) and nobody holds it; anything else of that name is the user's.

#include "platform/private_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/posix_file_system.h"
#include "tests/support/abandoned_folder.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

constexpr const char* kPrefix = ".cleavix-";
// Any uid but ours, for folders and marks of someone else's.
constexpr uid_t kOtherUser = 65534;

// A folder made and marked by the program stays while held, and goes with
// its tree once its holder is gone.
TEST(PrivateFoldersTest, AMarkedFolderGoesOnlyOnceNobodyHoldsIt) {
    TempFolder dir;
    PosixFileSystem fs;
    PrivateFolder made;
    ASSERT_TRUE(MakeMarkedPrivateFolder(fs, dir / kPrefix, &made).ok());
    ASSERT_NE(made.lock, nullptr);
    EXPECT_TRUE(HasPrivateFolderName(made.path.substr(dir.path().size(), 15), kPrefix));
    const FileInfo info = fs.Lstat(made.path);
    EXPECT_TRUE(info.isDirectory);
    EXPECT_EQ(info.mode, 0700u);
    EXPECT_EQ(ReadBytes(made.path + kPrivateFolderMarkName), kPrivateFolderMarkText);
    WriteBytes(made.path + "data_lha.lzh", "partial");

    RemoveAbandonedPrivateFolders(fs, dir.path(), kPrefix);
    EXPECT_TRUE(FileExists(made.path + "data_lha.lzh"));
    made.lock.reset();
    RemoveAbandonedPrivateFolders(fs, dir.path(), kPrefix);
    EXPECT_TRUE(dir.Names().empty());
}

// Each row is a folder of the private naming that is not, or not wholly,
// as the program makes it: the sweep leaves it and all in it.
TEST(PrivateFoldersTest, WhatTheProgramDidNotMakeStays) {
    struct Row {
        const char* what;
        std::function<void(const std::string& folder)> make;
        bool needsRoot;
    };
    const std::string markText = kPrivateFolderMarkText;
    const auto mark = [](const std::string& folder) {
        return folder + "/" + kPrivateFolderMarkName;
    };
    TempFolder outside;
    WriteBytes(outside / "mark", markText);
    const Row rows[] = {
        {"no mark", [](const std::string& f) { ASSERT_EQ(::mkdir(f.c_str(), 0700), 0); }, false},
        {"a mark of other bytes",
         [&](const std::string& f) {
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
             WriteBytes(mark(f), markText + "more");
         },
         false},
        {"a mark cut short",
         [&](const std::string& f) {
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
             WriteBytes(mark(f), markText.substr(0, markText.size() - 1));
         },
         false},
        {"a mark that is a link",
         [&](const std::string& f) {
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
             ASSERT_EQ(::symlink((outside / "mark").c_str(), mark(f).c_str()), 0);
         },
         false},
        {"a mark with a second name",
         [&](const std::string& f) {
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
             ASSERT_EQ(::link((outside / "mark").c_str(), mark(f).c_str()), 0);
         },
         false},
        {"a mark that is a folder",
         [&](const std::string& f) {
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
             ASSERT_EQ(::mkdir(mark(f).c_str(), 0700), 0);
         },
         false},
        {"a link to a marked folder",
         [&](const std::string& f) {
             ASSERT_TRUE(MakeAbandonedFolder(outside / "marked"));
             ASSERT_EQ(::symlink((outside / "marked").c_str(), f.c_str()), 0);
         },
         false},
        {"a marked folder of another user's",
         [&](const std::string& f) {
             ASSERT_TRUE(MakeAbandonedFolder(f));
             ASSERT_EQ(::chown(f.c_str(), kOtherUser, kOtherUser), 0);
         },
         true},
        {"a mark of another user's",
         [&](const std::string& f) {
             ASSERT_TRUE(MakeAbandonedFolder(f));
             ASSERT_EQ(::chown(mark(f).c_str(), kOtherUser, kOtherUser), 0);
         },
         true},
    };
    PosixFileSystem fs;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Only root can give a file away.
        if (r.needsRoot && ::geteuid() != 0) continue;
        TempFolder dir;
        const std::string folder = dir / ".cleavix-backup";
        r.make(folder);
        WriteBytes(folder + "/mine", "the user's own");
        RemoveAbandonedPrivateFolders(fs, dir.path(), kPrefix);
        EXPECT_EQ(ReadBytes(folder + "/mine"), "the user's own");
        EXPECT_EQ(ReadBytes(outside / "mark"), markText);
        EXPECT_FALSE(fs.ClaimAbandonedPrivateFolder(folder).ok());
    }
}

// The name alone decides which folders are looked at.
TEST(PrivateFoldersTest, OnlyThePrefixAndSixLettersOrDigitsAreLookedAt) {
    EXPECT_TRUE(HasPrivateFolderName(".cleavix-Ab3x9Z", kPrefix));
    for (const char* other : {".cleavix-Ab3x9", ".cleavix-Ab3x9Zq", ".cleavix-Ab3-9Z",
                              ".cleavix-rebuild-Ab3x9Z", "cleavix-Ab3x9Z"}) {
        EXPECT_FALSE(HasPrivateFolderName(other, kPrefix)) << other;
    }
    EXPECT_TRUE(HasPrivateFolderName(".cleavix-rebuild-Ab3x9Z", ".cleavix-rebuild-"));
}

}  // namespace
}  // namespace cleavix
