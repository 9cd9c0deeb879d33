#include "workers/archive_pack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/posix_file_system.h"
#include "tests/support/abandoned_folder.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

// Holds the stand-in archiver open, so that its record of commands outlives
// each load and release by the code under test.
class StandIn {
  public:
    StandIn() : lib_(LoadLibraryByName("unlha32", Search())) { Reset(0); }
    static LibrarySearch Search() { return {{CLEAVIX_STAND_IN_DIR}}; }
    void Reset(int result) { reinterpret_cast<void (*)(int)>(lib_.Symbol("StandInReset"))(result); }
    std::string Commands() const {
        return reinterpret_cast<const char* (*)()>(lib_.Symbol("StandInCommands"))();
    }

  private:
    LoadedLibrary lib_;
};

class ArchivePackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(archiver.Load(StandIn::Search()), ArchiverLoad::kLoaded);
        std::filesystem::create_directories(temp / "one folder");
        std::filesystem::create_directories(temp / "two");
    }
    void TearDown() override { DiscardArchive(posix, packed); }

    TempFolder temp;
    PosixFileSystem posix;
    StandIn standIn;
    Archiver archiver;
    PackedArchive packed;
};

TEST_F(ArchivePackTest, AddsEachFileInOrderIntoAPrivateFolderBesideTheFirst) {
    const std::vector<std::string> files = {temp / "one folder/a b.txt", temp / "one folder/c",
                                            temp / "two/d"};
    for (const auto& f : files) WriteBytes(f, "x");
    WriteBytes(temp / "one folder/data_lha.lzh", "mine");

    ASSERT_EQ(PackChosenFiles(posix, files, archiver, &packed), PackResult::kPacked);
    EXPECT_EQ(packed.folder.rfind(temp / "one folder/.cleavix-", 0), 0u);
    EXPECT_EQ(packed.path, packed.folder + "data_lha.lzh");
    const std::string stem = "\"" + packed.folder + "data_lha\" ";
    EXPECT_EQ(standIn.Commands(), "a " + stem + "\"" + files[0] + "\"\n" +      //
                                      "a " + stem + "\"" + files[1] + "\"\n" +  //
                                      "a " + stem + "\"" + files[2] + "\"\n");
    EXPECT_EQ(ReadBytes(temp / "one folder/data_lha.lzh"), "mine");

    DiscardArchive(posix, packed);
    EXPECT_FALSE(FileExists(packed.folder));
}

TEST_F(ArchivePackTest, DuplicateNameGoesInThroughALinkOfItsNewName) {
    const std::vector<std::string> files = {temp / "one folder/x.txt", temp / "two/x.txt"};
    WriteBytes(files[0], "first");
    WriteBytes(files[1], "second");

    ASSERT_EQ(PackChosenFiles(posix, files, archiver, &packed), PackResult::kPacked);
    const std::string link = packed.folder + "x (2).txt";
    EXPECT_EQ(ReadBytes(link), "second");
    EXPECT_NE(standIn.Commands().find("\"" + link + "\"\n"), std::string::npos);

    DiscardArchive(posix, packed);
    EXPECT_EQ(ReadBytes(files[1]), "second");  // only the link went
}

// One failed add fails the step, as a read or, when the archiver could not
// write the archive itself, as a write.
TEST_F(ArchivePackTest, FailedAddFailsTheStep) {
    WriteBytes(temp / "two/d", "x");
    WriteBytes(temp / "two/e", "x");
    for (const auto& [answer, result] : {std::pair{1, PackResult::kCannotRead},
                                         std::pair{kArchiveNotWritten, PackResult::kCannotWrite}}) {
        SCOPED_TRACE(answer);
        standIn.Reset(answer);
        EXPECT_EQ(PackChosenFiles(posix, {temp / "two/d", temp / "two/e"}, archiver, &packed),
                  result);
        const std::string commands = standIn.Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), '\n'), 1);
        DiscardArchive(posix, packed);
    }
}

TEST_F(ArchivePackTest, PathWithAQuoteNeverReachesTheArchiver) {
    const std::string odd = temp / "two/say \"hi\"";
    WriteBytes(temp / "two/d", "x");
    WriteBytes(odd, "x");
    EXPECT_EQ(PackChosenFiles(posix, {temp / "two/d", odd}, archiver, &packed),
              PackResult::kCannotRead);
    EXPECT_EQ(standIn.Commands().find("hi"), std::string::npos);
}

}  // namespace
}  // namespace cleavix

namespace cleavix {
namespace {

// The private folder is held while the step lives; a folder of its naming
// and mark that nobody holds was left by a killed process and goes at the
// next step in that folder, with what is in it. Others stay: one held, one
// of another naming, and the user's own folders that only share the name.
TEST_F(ArchivePackTest, FoldersLeftByKilledStepsGoAndLiveOnesStay) {
    const std::string parent = temp / "one folder/";
    std::filesystem::create_directories(parent);
    for (const char* name : {".cleavix-dead01", ".cleavix-live01", ".cleavix-rebuild-abc123"})
        ASSERT_TRUE(MakeAbandonedFolder(parent + name));
    for (const char* name : {".cleavix-backup", ".cleavix-toolong1", "keep"})
        std::filesystem::create_directories(parent + name);
    const char* const kept[] = {".cleavix-live01", ".cleavix-rebuild-abc123", ".cleavix-backup",
                                ".cleavix-toolong1", "keep"};
    WriteBytes(parent + ".cleavix-dead01/data_lha.lzh", "partial");
    for (const char* name : kept) WriteBytes(parent + name + "/data_lha.lzh", "partial");
    OpenResult<FolderLock> live = posix.LockFolder(parent + ".cleavix-live01");
    ASSERT_TRUE(live.ok());
    WriteBytes(parent + "a", "x");

    ASSERT_EQ(PackChosenFiles(posix, {parent + "a"}, archiver, &packed), PackResult::kPacked);
    EXPECT_FALSE(std::filesystem::exists(parent + ".cleavix-dead01"));
    for (const char* name : kept)
        EXPECT_TRUE(std::filesystem::exists(parent + name + "/data_lha.lzh")) << name;
    // While this step lives, another one does not take its folder.
    RemoveAbandonedArchiveFolders(posix, parent);
    EXPECT_TRUE(std::filesystem::exists(packed.folder));
    const std::string made = packed.folder;
    DiscardArchive(posix, packed);
    EXPECT_FALSE(std::filesystem::exists(made));
}

}  // namespace
}  // namespace cleavix
