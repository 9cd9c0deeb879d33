// cleavix-lha from the outside: exit status 0 only when all of it
// succeeded, and archives appended to are put back as they were on failure.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

// The largest file in `folder` whose name holds `part`.
off_t LargestWith(const std::string& folder, const std::string& part) {
    off_t largest = 0;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return 0;
    while (const dirent* e = readdir(d)) {
        struct stat st;
        if (std::string(e->d_name).find(part) != std::string::npos &&
            stat((folder + e->d_name).c_str(), &st) == 0)
            largest = std::max(largest, st.st_size);
    }
    closedir(d);
    return largest;
}

// kill -9 while an append is writing its entry (whether into the archive or
// beside it) must leave the archive as it was, and appendable.
TEST(Tool, AppendKilledWhileWritingLeavesTheArchiveWholeAndAppendable) {
    test::TempDir dir;
    const test::Bytes small = test::TextBytes(5000, 6), later = test::TextBytes(3000, 7);
    test::WriteWholeFile(dir.path() + "small", small);
    test::WriteWholeFile(dir.path() + "later", later);
    test::WriteWholeFile(dir.path() + "big", test::RandomBytes(64 << 20, 8));
    const std::string arc = dir.path() + "x.lzh", big = dir.path() + "big";
    ASSERT_EQ(Tool("a '" + arc + "' '" + dir.path() + "small'"), 0);
    const test::Bytes before = test::ReadWholeFile(arc);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(LHA_TOOL, LHA_TOOL, "a", arc.c_str(), big.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Killed once the new entry's bytes are being written, 64 KiB and more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (LargestWith(dir.path(), "x.lzh") <
                   static_cast<off_t>(before.size()) + (64 << 10) * (round + 1) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the append ended before it could be killed";
        EXPECT_TRUE(test::ReadWholeFile(arc) == before);
    }
    ASSERT_EQ(Tool("a '" + arc + "' '" + dir.path() + "later'"), 0);
    EXPECT_EQ(Tool("t '" + arc + "'"), 0);
    const std::string out = dir.path() + "out/";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    EXPECT_EQ(Tool("e '" + arc + "' '" + out + "'"), 0);
    EXPECT_TRUE(test::ReadWholeFile(out + "small") == small);
    EXPECT_TRUE(test::ReadWholeFile(out + "later") == later);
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
