// Extraction never writes outside its folder, through a link, or over a
// file, and removes what it wrote for an entry that did not come out whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "lha/archive_files.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

const std::string kFixtures = LHA_FIXTURES;
const test::Bytes kOk = {'s', 'a', 'f', 'e', ' ', 'e', 'n', 't', 'r', 'y', '\n'};

TEST(SafeExtract, UnsafeEntriesAreRefusedAndTheRestComesOut) {
    struct Case {
        const char* archive;
        uint64_t refused;
    } cases[] = {
        {"unsafe_absolute.lzh", 1},
        {"unsafe_dotdot.lzh", 2},
        {"unsafe_symlink.lzh", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        test::TempDir parent;
        std::string folder = parent.path() + "out/";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        Counts counts;
        std::string report;
        EXPECT_FALSE(test::Told(ExtractAll(kFixtures + c.archive, folder, &counts), &report));
        EXPECT_EQ(counts.failed, c.refused) << report;
        EXPECT_EQ(counts.done, 1u);
        EXPECT_TRUE(test::ReadWholeFile(folder + "ok.txt") == kOk);
        // Nothing but ok.txt, in the folder or beside it.
        EXPECT_EQ(test::Run("test $(ls -A '" + folder + "' | wc -l) = 1"), 0);
        EXPECT_EQ(test::Run("test $(ls -A '" + parent.path() + "' | wc -l) = 1"), 0);
    }
    EXPECT_FALSE(test::FileExists("/tmp/cleavix_absolute.txt"));
}

TEST(SafeExtract, NamesNeverReachThroughALinkInTheFolder) {
    const test::PlantedLink planted("\x81");  // named like the stored folder
    ASSERT_FALSE(::testing::Test::HasFailure());
    Counts counts;
    std::string report;
    EXPECT_FALSE(
        test::Told(ExtractAll(kFixtures + "unsafe_names.lzh", planted.folder, &counts), &report));
    EXPECT_EQ(counts.failed, 3u) << report;
    EXPECT_EQ(counts.done, 1u) << report;
    EXPECT_TRUE(test::ReadWholeFile(planted.folder + "ok.txt") == kOk);
    EXPECT_EQ(test::Run("test $(ls -A '" + planted.elsewhere + "' | wc -l) = 0"), 0);
    EXPECT_EQ(test::Run("test $(ls -A '" + planted.parent.path() + "' | wc -l) = 2"), 0);
}

TEST(SafeExtract, ExistingFilesAndLinksAreNeverWrittenThrough) {
    test::TempDir dir;
    test::Bytes mine = {'m', 'i', 'n', 'e'};
    test::WriteWholeFile(dir.path() + "target", mine);
    // ok.txt is a link to a file of ours; same.txt does not exist yet.
    ASSERT_EQ(symlink((dir.path() + "target").c_str(), (dir.path() + "ok.txt").c_str()), 0);
    Counts counts;
    std::string report;
    EXPECT_FALSE(
        test::Told(ExtractAll(kFixtures + "unsafe_absolute.lzh", dir.path(), &counts), &report));
    EXPECT_NE(report.find("ok.txt: exists"), std::string::npos) << report;
    EXPECT_TRUE(test::ReadWholeFile(dir.path() + "target") == mine);

    // The second same.txt meets the first and fails; the first keeps its bytes.
    Counts again;
    EXPECT_FALSE(
        test::Told(ExtractAll(kFixtures + "unsafe_existing.lzh", dir.path(), &again), &report));
    EXPECT_EQ(again.done, 1u);
    EXPECT_EQ(again.failed, 1u);
    EXPECT_TRUE(test::ReadWholeFile(dir.path() + "same.txt") == kOk);

    // A dangling link is not followed to create its target either.
    test::TempDir other;
    ASSERT_EQ(symlink((other.path() + "nowhere").c_str(), (other.path() + "same.txt").c_str()), 0);
    Counts dangling;
    EXPECT_FALSE(test::Told(ExtractAll(kFixtures + "unsafe_existing.lzh", other.path(), &dangling),
                            &report));
    EXPECT_EQ(dangling.failed, 2u);
    EXPECT_FALSE(test::FileExists(other.path() + "nowhere"));
}

TEST(SafeExtract, DamagedEntryIsRemovedAndReported) {
    test::TempDir dir;
    test::Bytes text = test::TextBytes(20000, 8);
    test::Bytes archive = test::MakeArchive({{"good.txt", text}, {"bad.txt", text}});
    // Flip a byte in the middle of the second entry's compressed data.
    size_t second = archive.size() / 2 + archive.size() / 4;
    archive[second] ^= 0x10;
    test::WriteWholeFile(dir.path() + "a.lzh", archive);
    std::string folder = dir.path() + "out/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Counts counts;
    std::string report;
    EXPECT_FALSE(test::Told(ExtractAll(dir.path() + "a.lzh", folder, &counts), &report));
    EXPECT_EQ(counts.done, 1u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_TRUE(test::ReadWholeFile(folder + "good.txt") == text);
    EXPECT_FALSE(test::FileExists(folder + "bad.txt")) << report;
}

TEST(SafeExtract, MissingFolderOrArchiveFails) {
    test::TempDir dir;
    Counts counts;
    std::string report;
    EXPECT_FALSE(
        test::Told(ExtractAll(kFixtures + "h2_lh5.lzh", dir.path() + "nope/", &counts), &report));
    EXPECT_FALSE(test::Told(ExtractAll(dir.path() + "none.lzh", dir.path(), &counts), &report));
    EXPECT_FALSE(test::FileExists(dir.path() + "hello.txt"));
}

}  // namespace
}  // namespace cleavix::lha
