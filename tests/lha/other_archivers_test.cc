// Archives as other systems' archivers write them, built from the format's
// description: each comes out whole through our reader, with the bytes and
// paths lhasa extracts from the same archive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "header_builder.h"
#include "lha/archive_files.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

using test::Bytes;
using test::RawEntry;

struct Expected {
    std::string path;  // beneath the destination
    Bytes data;
};

// Extracts `archive` with its folders through ours and, when it is
// installed, through lhasa; each must give exactly the expected files.
void ExpectExtractedAsLhasaDoes(const Bytes& archive, const std::vector<Expected>& files) {
    test::TempDir dir;
    const std::string file = dir.path() + "archive.lzh";
    test::WriteWholeFile(file, archive);
    const std::string ours = dir.path() + "ours/", theirs = dir.path() + "lhasa/";
    ASSERT_EQ(mkdir(ours.c_str(), 0700), 0);
    Counts counts;
    std::string report;
    EXPECT_TRUE(test::Told(ExtractArchiveWithFolders(file, ours, &counts), &report)) << report;
    EXPECT_EQ(counts.done, files.size()) << report;
    std::vector<std::string> folders = {ours};
    if (test::HaveTool("lhasa")) {
        ASSERT_EQ(test::Run("mkdir '" + theirs + "' && lhasa xqfw='" + theirs + "' '" + file +
                            "' >/dev/null 2>&1"),
                  0);
        folders.push_back(theirs);
    }
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        for (const Expected& f : files)
            EXPECT_TRUE(test::ReadWholeFile(folder + f.path) == f.data) << f.path;
        EXPECT_EQ(test::Run("test $(find '" + folder +
                            "' -type f | wc -l) = " + std::to_string(files.size())),
                  0);
    }
}

RawEntry Stored(int level, const std::string& name, uint32_t seed, uint8_t os = 'U') {
    RawEntry e;
    e.level = level;
    e.name = name;
    e.os = os;
    e.data = test::TextBytes(300, seed);
    if (level < 2) e.time = 0x5A210000;
    return e;
}

// Old DOS archivers kept the root of the path they were given at level 0.
TEST(OtherArchivers, LevelZeroPathsFromTheRootLandBeneathTheDestination) {
    const RawEntry backslash = Stored(0, "\\top\\first.txt", 1),
                   slash = Stored(0, "/second.txt", 2);
    ExpectExtractedAsLhasaDoes(test::BuildArchive({backslash, slash}),
                               {{"top/first.txt", backslash.data}, {"second.txt", slash.data}});
}

// The OS-9/68K port stores a level-2 header's length two bytes short; its
// data starts where the header really ends.
TEST(OtherArchivers, Os968kLevelTwoHeadersAreRead) {
    RawEntry withCrc = Stored(2, "first.txt", 1, 'K');
    withCrc.lengthShortBy = 2;
    withCrc.exts = {{0xCC, Bytes{0x00, 0x05, 0x1B, 0x00, 0x00, 0x00}}};
    RawEntry withoutCrc = Stored(2, "second.txt", 2, 'K');
    withoutCrc.lengthShortBy = 2;
    withoutCrc.headerCrc = false;
    withoutCrc.folder = "sub\xff";
    const RawEntry os9 = Stored(2, "third.txt", 3, '9');  // OS-9 itself stores the whole length
    ExpectExtractedAsLhasaDoes(test::BuildArchive({withCrc, withoutCrc, os9}),
                               {{"first.txt", withCrc.data},
                                {"sub/second.txt", withoutCrc.data},
                                {"third.txt", os9.data}});
}

}  // namespace
}  // namespace cleavix::lha
