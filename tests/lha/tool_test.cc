// cleavix-lha from the outside: exit status 0 only when all of it
// succeeded, and archives appended to are put back as they were on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

int Tool(const std::string& args) {
    return test::Run(std::string(LHA_TOOL) + " " + args + " >/dev/null 2>&1");
}

TEST(Tool, AddListTestExtract) {
    test::TempDir dir;
    const test::Bytes a = test::TextBytes(30000, 1), b = test::RandomBytes(500, 2), c{'c'};
    test::WriteWholeFile(dir.path() + "a.txt", a);
    test::WriteWholeFile(dir.path() + "b.bin", b);
    test::WriteWholeFile(dir.path() + "c", c);
    const std::string arc = "'" + dir.path() + "x.lzh'";
    EXPECT_EQ(Tool("a " + arc + " '" + dir.path() + "a.txt' '" + dir.path() + "b.bin'"), 0);
    EXPECT_EQ(Tool("a " + arc + " '" + dir.path() + "c'"), 0);  // appends
    EXPECT_EQ(test::Run(std::string(LHA_TOOL) + " l " + arc +
                        " | grep -c -e a.txt -e b.bin -e ' c$' | grep -qx 3"),
              0);
    EXPECT_EQ(Tool("t " + arc), 0);
    std::string out = dir.path() + "out/";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    EXPECT_EQ(Tool("e " + arc + " '" + out + "'"), 0);
    EXPECT_TRUE(test::ReadWholeFile(out + "a.txt") == a);
    EXPECT_TRUE(test::ReadWholeFile(out + "b.bin") == b);
    EXPECT_TRUE(test::ReadWholeFile(out + "c") == c);
    // A second extraction meets the files and fails without touching them.
    test::WriteWholeFile(out + "c", {'m', 'i', 'n', 'e'});
    EXPECT_EQ(Tool("e " + arc + " '" + out + "'"), 1);
    EXPECT_TRUE(test::ReadWholeFile(out + "c") == (test::Bytes{'m', 'i', 'n', 'e'}));
}

TEST(Tool, FailuresGiveExitStatusOne) {
    test::TempDir dir;
    test::WriteWholeFile(dir.path() + "f", test::TextBytes(5000, 3));
    const std::string arc = "'" + dir.path() + "x.lzh'";
    // One missing file among good ones: the others go in, the run fails.
    EXPECT_EQ(Tool("a " + arc + " '" + dir.path() + "f' '" + dir.path() + "missing'"), 1);
    EXPECT_EQ(Tool("t " + arc), 0);
    // A damaged archive fails the test.
    test::Bytes bytes = test::ReadWholeFile(dir.path() + "x.lzh");
    bytes[bytes.size() - 10] ^= 0x40;
    test::WriteWholeFile(dir.path() + "bad.lzh", bytes);
    EXPECT_EQ(Tool("t '" + dir.path() + "bad.lzh'"), 1);
    // Commands that do not exist, or lack their folder, are refused.
    EXPECT_EQ(Tool("q " + arc), 2);
    EXPECT_EQ(Tool("e " + arc), 2);
}

TEST(Tool, FailedAppendPutsTheArchiveBack) {
    test::TempDir dir;
    test::WriteWholeFile(dir.path() + "f", test::TextBytes(5000, 4));
    const std::string arc = dir.path() + "x.lzh";
    ASSERT_EQ(Tool("a '" + arc + "' '" + dir.path() + "f'"), 0);
    const test::Bytes before = test::ReadWholeFile(arc);
    // Reading /proc/self/mem from its start fails part-way into the entry.
    EXPECT_EQ(Tool("a '" + arc + "' /proc/self/mem"), 1);
    EXPECT_TRUE(test::ReadWholeFile(arc) == before);
    // Something that is not an archive is never appended to.
    test::WriteWholeFile(dir.path() + "plain.lzh", {'p', 'l', 'a', 'i', 'n'});
    EXPECT_EQ(Tool("a '" + dir.path() + "plain.lzh' '" + dir.path() + "f'"), 1);
    EXPECT_TRUE(test::ReadWholeFile(dir.path() + "plain.lzh") ==
                (test::Bytes{'p', 'l', 'a', 'i', 'n'}));
}

// Started with its standard descriptors closed, the tool must not let the
// archive take one of them: the listing and the report would go into it, or
// the run fail on a descriptor it never wrote to.
TEST(Tool, ClosedStandardDescriptorsAreNotTakenByTheArchive) {
    test::TempDir dir;
    const test::Bytes data = test::TextBytes(5000, 5);
    test::WriteWholeFile(dir.path() + "f", data);
    const std::string arc = "'" + dir.path() + "x.lzh'", closed = " <&- >&- 2>&-";
    ASSERT_EQ(test::Run(std::string(LHA_TOOL) + " a " + arc + " '" + dir.path() + "f'" + closed),
              0);
    EXPECT_EQ(test::Run(std::string(LHA_TOOL) + " l " + arc + closed), 0);
    EXPECT_EQ(test::Run(std::string(LHA_TOOL) + " t " + arc + closed), 0);
    EXPECT_EQ(Tool("t " + arc), 0);
}

}  // namespace
}  // namespace cleavix::lha
