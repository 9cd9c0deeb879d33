// Archives made by jlha, at every header level and method, come out byte
// for byte through our reader and our safe extraction.
#include <gtest/gtest.h>

#include <string>

#include "lha/archive_files.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

const std::string kFixtures = LHA_FIXTURES;

TEST(Fixtures, JlhaArchivesOfEveryLevelAndMethod) {
    const test::Bytes hello = test::ReadWholeFile(kFixtures + "src/hello.txt");
    const test::Bytes words = test::ReadWholeFile(kFixtures + "src/words.txt");
    ASSERT_FALSE(words.empty());
    for (int level = 0; level <= 2; ++level) {
        for (int method : {0, 5, 6, 7}) {
            std::string name = "h";
            name += std::to_string(level) + "_lh" + std::to_string(method) + ".lzh";
            SCOPED_TRACE(name);
            std::vector<test::Entry> back;
            std::vector<EntryInfo> infos;
            ASSERT_EQ(test::ReadArchive(test::ReadWholeFile(kFixtures + name), &back, &infos),
                      Status::kOk);
            ASSERT_EQ(back.size(), 2u);
            EXPECT_EQ(back[0].name, "hello.txt");
            EXPECT_TRUE(back[0].data == hello);
            EXPECT_EQ(back[1].name, "words.txt");
            EXPECT_TRUE(back[1].data == words);
            EXPECT_EQ(infos[1].level, level);
            EXPECT_EQ(infos[1].method, "-lh" + std::to_string(method) + "-");
            EXPECT_EQ(infos[0].crc, 0x9778);
        }
    }
}

TEST(Fixtures, FolderEntryIsSkippedAndItsFileFlattened) {
    test::TempDir dir;
    Counts counts;
    std::string report;
    EXPECT_TRUE(test::Told(ExtractAll(kFixtures + "h2_folder.lzh", dir.path(), &counts), &report))
        << report;
    EXPECT_EQ(counts.done, 1u);
    EXPECT_EQ(counts.skipped, 1u);
    EXPECT_FALSE(test::FileExists(dir.path() + "sub"));
    EXPECT_TRUE(test::ReadWholeFile(dir.path() + "words.txt") ==
                test::ReadWholeFile(kFixtures + "src/words.txt"));
}

}  // namespace
}  // namespace cleavix::lha
