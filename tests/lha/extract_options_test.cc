// Extraction with the stored folders, the strict reading of our own
// archives, and files that take their real names only when whole.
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

#include "header_builder.h"
#include "lha/archive_files.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

const std::string kFixtures = LHA_FIXTURES;

int CountIn(const std::string& folder) {
    return test::Run("exit $(ls -A '" + folder + "' | wc -l)");
}

TEST(ExtractWithFolders, StoredFoldersAreMadeBeneathTheDestination) {
    test::TempDir dir;
    Counts counts;
    std::string report;
    EXPECT_TRUE(test::Told(
        ExtractArchiveWithFolders(kFixtures + "h2_folder.lzh", dir.path(), &counts), &report))
        << report;
    EXPECT_EQ(counts.done, 2u);  // the folder entry and its file
    EXPECT_TRUE(test::ReadWholeFile(dir.path() + "sub/words.txt") ==
                test::ReadWholeFile(kFixtures + "src/words.txt"));
    EXPECT_EQ(CountIn(dir.path()), 1);
}

// jlha's trees at every level: folders nested in the level-0 path, in ext
// 0x02 at levels 1 and 2.
TEST(ExtractWithFolders, TreesOfEveryLevelComeBackWhole) {
    const test::Bytes hello = test::ReadWholeFile(kFixtures + "src/hello.txt");
    for (const char* archive : {"h0_tree.lzh", "h1_tree.lzh", "h2_tree.lzh"}) {
        SCOPED_TRACE(archive);
        test::TempDir with, flat;
        Counts counts;
        std::string report;
        EXPECT_TRUE(test::Told(ExtractArchiveWithFolders(kFixtures + archive, with.path(), &counts),
                               &report))
            << report;
        EXPECT_EQ(counts.done, 5u);
        EXPECT_TRUE(test::ReadWholeFile(with.path() + "tree/top.txt") == hello);
        EXPECT_TRUE(test::ReadWholeFile(with.path() + "tree/a/b/hello.txt") == hello);
        EXPECT_EQ(CountIn(with.path() + "tree/"), 2);

        Counts flatCounts;
        EXPECT_TRUE(test::Told(ExtractAll(kFixtures + archive, flat.path(), &flatCounts), &report))
            << report;
        EXPECT_EQ(flatCounts.done, 2u);
        EXPECT_EQ(flatCounts.skipped, 3u);
        EXPECT_TRUE(test::ReadWholeFile(flat.path() + "hello.txt") == hello);
        EXPECT_EQ(CountIn(flat.path()), 2);
    }
}

TEST(ExtractWithFolders, UnsafeEntriesAreRefusedAsInTheFlatExtraction) {
    for (const char* archive : {"unsafe_absolute.lzh", "unsafe_dotdot.lzh", "unsafe_symlink.lzh"}) {
        SCOPED_TRACE(archive);
        test::TempDir parent;
        std::string folder = parent.path() + "out/";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        Counts counts;
        std::string report;
        EXPECT_FALSE(
            test::Told(ExtractArchiveWithFolders(kFixtures + archive, folder, &counts), &report));
        EXPECT_EQ(counts.done, 1u) << report;
        EXPECT_EQ(CountIn(folder), 1);
        EXPECT_EQ(CountIn(parent.path()), 1);
    }
}

TEST(ExtractWithFolders, APlantedLinkToAFolderIsNotFollowed) {
    const test::PlantedLink planted("sub");
    ASSERT_FALSE(::testing::Test::HasFailure());
    Counts counts;
    std::string report;
    EXPECT_FALSE(test::Told(
        ExtractArchiveWithFolders(kFixtures + "h2_folder.lzh", planted.folder, &counts), &report));
    EXPECT_EQ(counts.done, 0u);
    EXPECT_EQ(counts.failed, 2u) << report;
    EXPECT_EQ(CountIn(planted.elsewhere), 0);
}

TEST(ExtractAll, LeavesNoTemporaryFileBehind) {
    test::TempDir dir;
    test::Bytes text = test::TextBytes(20000, 8);
    test::Bytes archive = test::MakeArchive({{"good.txt", text}, {"bad.txt", text}});
    archive[archive.size() / 2 + archive.size() / 4] ^= 0x10;  // inside bad.txt's data
    test::WriteWholeFile(dir.path() + "a.lzh", archive);
    std::string folder = dir.path() + "out/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Counts counts;
    std::string report;
    EXPECT_FALSE(test::Told(ExtractAll(dir.path() + "a.lzh", folder, &counts), &report));
    EXPECT_EQ(counts.done, 1u);
    // Only good.txt: neither the damaged entry nor a temporary name.
    EXPECT_EQ(CountIn(folder), 1) << report;
    EXPECT_TRUE(test::ReadWholeFile(folder + "good.txt") == text);
}

// The first name in folder that starts with prefix, or "".
std::string FindStartingWith(const std::string& folder, const std::string& prefix) {
    std::string found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* ent = readdir(d))
            if (found.empty() && std::string(ent->d_name).rfind(prefix, 0) == 0)
                found = ent->d_name;
        closedir(d);
    }
    return found;
}

// A process killed in the middle of an entry leaves its temporary file, never
// a partial file under the stored name. The archive comes through a FIFO, so
// the extraction waits for bytes at a point the test chooses.
TEST(ExtractAll, AKilledExtractionLeavesNoPartialFileUnderTheRealName) {
    test::TempDir dir;
    const test::Bytes archive = test::MakeArchive({{"big.bin", test::RandomBytes(300000, 5)}});
    const std::string fifo = dir.path() + "a.lzh", folder = dir.path() + "out/";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Counts counts;
        _exit(ExtractAll(fifo, folder, &counts).ok() ? 0 : 1);
    }
    int w = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    // The header and half the data, then nothing more until the kill.
    const size_t half = archive.size() / 2;
    ASSERT_EQ(write(w, archive.data(), half), static_cast<ssize_t>(half));
    std::string temp;
    for (int i = 0; i < 1000 && temp.empty(); ++i) {
        temp = FindStartingWith(folder, ".big.bin.cleavix-");
        if (temp.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(temp.empty());
    EXPECT_FALSE(test::FileExists(folder + "big.bin"));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(w);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(test::FileExists(folder + "big.bin"));
}

// The next extraction into a folder removes the temporaries that killed
// extractions left there, in every folder it writes in, but never one that
// a live extraction is writing, a link, a name that is not ours, or a file
// of our naming that is not as a temporary is while written (its mode
// 0600, its owner this user).
TEST(ExtractAll, StaleTemporariesAreRemovedAndLiveOnesKept) {
    test::TempDir dir;
    const test::Bytes archive = test::MakeArchive({{"big.bin", test::RandomBytes(300000, 5)}});
    const std::string fifo = dir.path() + "a.lzh", folder = dir.path() + "out/";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder + "sub").c_str(), 0700), 0);
    // A live extraction, waiting for the rest of its entry.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Counts counts;
        _exit(ExtractAll(fifo, folder, &counts).ok() ? 0 : 1);
    }
    int w = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    ASSERT_EQ(write(w, archive.data(), archive.size() / 2),
              static_cast<ssize_t>(archive.size() / 2));
    std::string live;
    for (int i = 0; i < 1000 && live.empty(); ++i) {
        live = FindStartingWith(folder, ".big.bin.cleavix-");
        if (live.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(live.empty());

    const test::Bytes mine{'m', 'i', 'n', 'e'};
    const std::string stale = ".old.txt.cleavix-AbC123", staleInSub = "sub/.x.cleavix-9zZ9zz";
    const char* const kept[] = {".notes", ".old.txt.cleavix-AbC12", "old.txt.cleavix-AbC123",
                                ".old.txt.cleavix-AbC-23"};
    struct stat st;
    ASSERT_EQ(lstat((folder + live).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    test::WriteWholeFile(folder + stale, mine);
    test::WriteWholeFile(folder + staleInSub, mine);
    ASSERT_EQ(chmod((folder + stale).c_str(), 0600), 0);
    ASSERT_EQ(chmod((folder + staleInSub).c_str(), 0600), 0);
    for (const char* name : kept) test::WriteWholeFile(folder + name, mine);
    const std::string users = ".mine.txt.cleavix-Mine00", others = ".theirs.cleavix-Thrs00";
    test::WriteWholeFile(folder + users, mine);
    ASSERT_EQ(chmod((folder + users).c_str(), 0644), 0);
    test::WriteWholeFile(folder + others, mine);
    ASSERT_EQ(chmod((folder + others).c_str(), 0600), 0);
    // Only root can give a file away; otherwise the file is ours and goes.
    const bool givenAway = geteuid() == 0 && chown((folder + others).c_str(), 65534, 65534) == 0;
    test::WriteWholeFile(dir.path() + "target", mine);
    const std::string link = folder + ".lnk.cleavix-Lnk123";
    ASSERT_EQ(symlink((dir.path() + "target").c_str(), link.c_str()), 0);

    test::RawEntry inSub;
    inSub.name = "new.txt";
    inSub.folder = "sub\xff";
    inSub.data = test::TextBytes(500, 9);
    test::WriteWholeFile(dir.path() + "b.lzh", test::BuildArchive({inSub}));
    Counts counts;
    std::string report;
    EXPECT_TRUE(
        test::Told(ExtractArchiveWithFolders(dir.path() + "b.lzh", folder, &counts), &report))
        << report;
    EXPECT_TRUE(test::ReadWholeFile(folder + "sub/new.txt") == inSub.data);
    EXPECT_FALSE(test::FileExists(folder + stale));
    EXPECT_FALSE(test::FileExists(folder + staleInSub));
    EXPECT_TRUE(test::FileExists(folder + live)) << "a live writer's file was removed";
    for (const char* name : kept) EXPECT_TRUE(test::ReadWholeFile(folder + name) == mine) << name;
    EXPECT_TRUE(test::ReadWholeFile(folder + users) == mine);
    EXPECT_EQ(test::FileExists(folder + others), givenAway);
    EXPECT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(test::ReadWholeFile(dir.path() + "target") == mine);

    // Once its writer is gone, the next extraction takes it away.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(w);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(test::FileExists(folder + live));
    test::WriteWholeFile(dir.path() + "c.lzh", test::MakeArchive({{"third.txt", mine}}));
    EXPECT_TRUE(test::Told(ExtractAll(dir.path() + "c.lzh", folder, &counts), &report)) << report;
    EXPECT_FALSE(test::FileExists(folder + live));
    EXPECT_TRUE(test::ReadWholeFile(folder + "third.txt") == mine);
}

// Strict extraction fails every archive that is not whole, where the
// tolerant reading of other archivers' files accepts it.
TEST(StrictExtraction, AnythingShortOfAWholeArchiveFails) {
    const test::Bytes whole = test::MakeArchive(
        {{"a.txt", test::TextBytes(3000, 1)}, {"b.txt", test::TextBytes(2000, 2)}});
    const test::Bytes first = test::MakeArchive({{"a.txt", test::TextBytes(3000, 1)}});
    test::Bytes program(3000, 0x90);
    program[0] = 'M';
    program[1] = 'Z';
    test::Bytes selfExtracting = program;
    selfExtracting.insert(selfExtracting.end(), whole.begin(), whole.end());
    struct Case {
        const char* what;
        test::Bytes archive;
        bool strictOk;
        bool tolerantOk;
    } cases[] = {
        {"whole archive", whole, true, true},
        {"cut before the end marker", test::Bytes(whole.begin(), whole.end() - 1), false, true},
        {"cut after the first entry", test::Bytes(first.begin(), first.end() - 1), false, true},
        {"a program in front of the first header", selfExtracting, false, true},
        {"only the end marker", test::Bytes{0}, false, true},
        {"empty file", test::Bytes{}, false, true},
        {"no header anywhere", program, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool strict : {true, false}) {
            test::TempDir dir;
            test::WriteWholeFile(dir.path() + "a.lzh", c.archive);
            std::string folder = dir.path() + "out/";
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            ExtractOptions options;
            options.strict = strict;
            Counts counts;
            std::string report;
            EXPECT_EQ(
                test::Told(ExtractArchive(dir.path() + "a.lzh", folder, options, &counts), &report),
                strict ? c.strictOk : c.tolerantOk)
                << (strict ? "strict: " : "tolerant: ") << report;
            if (strict && !c.strictOk) {
                EXPECT_FALSE(report.empty());
            }
        }
    }
}

}  // namespace
}  // namespace cleavix::lha
