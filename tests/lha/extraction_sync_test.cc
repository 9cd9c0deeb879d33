// Extracted files take their names in the archive's order and only once a
// sync has covered their bytes, whether one syncfs covers a whole batch or
// each file is synced on its own; a sync that fails leaves neither the
// names nor the temporaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "faulty_os.h"
#include "lha/archive_files.h"
#include "lha_test_util.h"
#include "os.h"

namespace cleavix::lha {
namespace {

using test::FaultCall;

std::vector<std::string> Listed(const std::string& folder) {
    std::vector<std::string> names;
    EXPECT_EQ(SystemOs().ListFolder(kCurrentFolder, folder, &names), 0) << folder;
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    for (size_t at = 0; at <= line.size();) {
        const size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Enough files for several batches of those waiting for their sync, two
// of them in a folder.
std::vector<test::Entry> ManyFiles() {
    std::vector<test::Entry> files;
    for (int i = 0; i < 300; ++i)
        files.push_back({"f" + std::to_string(i), test::TextBytes(200 + 37 * (i % 50), i)});
    return files;
}

test::Bytes ArchiveWithFolder(const std::vector<test::Entry>& files) {
    MemoryOutput out;
    ArchiveWriter writer(out);
    for (size_t i = 0; i < files.size(); ++i) {
        NewEntry e;
        e.name = files[i].name;
        if (i % 100 == 50) e.folder = "sub";
        MemoryInput in(files[i].data.data(), files[i].data.size());
        EXPECT_EQ(writer.AddEntry(e, &in), Status::kOk);
    }
    EXPECT_EQ(writer.Finish(), Status::kOk);
    return out.bytes();
}

TEST(ExtractionSync, NoFileTakesItsNameBeforeASyncCoversItAndNamesGoInOrder) {
    const std::vector<test::Entry> files = ManyFiles();
    test::TempDir dir;
    const std::string archive = dir.path() + "many.lzh";
    test::WriteWholeFile(archive, ArchiveWithFolder(files));
    for (const bool whole : {true, false}) {
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(std::string(whole ? "one syncfs" : "each file synced") + ", threads " +
                         std::to_string(threads));
            const std::string out =
                dir.path() + (whole ? "w" : "e") + std::to_string(threads) + "/";
            ASSERT_EQ(SystemOs().MakeFolder(kCurrentFolder, out, 0700), 0);
            test::FaultyOs os;
            os.SayWholeSyncCovers(whole);
            ExtractOptions options;
            options.withFolders = true;
            options.threads = threads;
            Counts counts;
            {
                ScopedOs faulty(os);
                ASSERT_TRUE(ExtractArchive(archive, out, options, &counts).ok());
            }
            EXPECT_EQ(counts.done, files.size());

            // Where each temporary was last written, and the syncs so far.
            std::map<std::string, size_t> lastWrite;
            std::vector<size_t> syncs;  // of the whole file system
            std::map<std::string, size_t> fileSync;
            std::vector<std::string> named;
            const std::vector<std::string> journal = os.journal();
            for (size_t i = 0; i < journal.size(); ++i) {
                const std::vector<std::string> w = Words(journal[i]);
                if (w[0] == "write") lastWrite[w[1]] = i;
                if (w[0] == "syncfs") syncs.push_back(i);
                if (w[0] == "sync") fileSync[w[1]] = i;
                if (w[0] != "rename") continue;
                const std::string& temp = w[1];
                ASSERT_EQ(lastWrite.count(temp), 1u) << journal[i];
                const size_t written = lastWrite[temp];
                const bool covered = whole ? std::any_of(syncs.begin(), syncs.end(),
                                                         [&](size_t s) { return s > written; })
                                           : fileSync.count(temp) > 0 && fileSync[temp] > written;
                EXPECT_TRUE(covered) << journal[i];
                named.push_back(w[2]);
            }
            // One syncfs for each batch, not for each file.
            if (whole) {
                EXPECT_LT(syncs.size(), files.size() / 10);
            }
            std::vector<std::string> expected;
            for (const test::Entry& f : files) expected.push_back(f.name);
            EXPECT_EQ(named, expected);
            for (size_t i = 0; i < files.size(); ++i) {
                const std::string path = out + (i % 100 == 50 ? "sub/" : "") + files[i].name;
                EXPECT_TRUE(test::ReadWholeFile(path) == files[i].data) << path;
            }
        }
    }
}

TEST(ExtractionSync, AFailedSyncFailsItsBatchAloneToldInItsTurn) {
    const std::vector<test::Entry> files = ManyFiles();
    test::TempDir dir;
    const std::string archive = dir.path() + "many.lzh", out = dir.path() + "out/";
    test::WriteWholeFile(archive, test::MakeArchive(files));
    ASSERT_EQ(SystemOs().MakeFolder(kCurrentFolder, out, 0700), 0);
    test::FaultyOs os;
    os.SayWholeSyncCovers(true);
    // The first file of the second batch.
    os.Arm(FaultCall::kSync, ".f128.cleavix-", EIO);
    ExtractOptions options;
    options.threads = 4;
    Counts counts;
    Outcome outcome;
    {
        ScopedOs faulty(os);
        outcome = ExtractArchive(archive, out, options, &counts);
    }
    std::string report;
    std::vector<std::string> left;
    for (size_t i = 0; i < files.size(); ++i) {
        if (i >= 128 && i < 256)
            report += files[i].name + ": write error\n";
        else
            left.push_back(files[i].name);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(outcome.report(), report);
    EXPECT_EQ(counts.done, 172u);
    EXPECT_EQ(counts.failed, 128u);
    EXPECT_EQ(Listed(out), left);
}

TEST(ExtractionSync, FilesWaitingForTheirSyncStayWithinTheDescriptorLimit) {
    const std::vector<test::Entry> files = ManyFiles();
    test::TempDir dir;
    const std::string archive = dir.path() + "many.lzh", out = dir.path() + "out/";
    test::WriteWholeFile(archive, test::MakeArchive(files));
    ASSERT_EQ(SystemOs().MakeFolder(kCurrentFolder, out, 0700), 0);
    test::FaultyOs os;
    os.SayOpenFileLimit(64);
    ExtractOptions options;
    options.threads = 4;
    Counts counts;
    {
        ScopedOs faulty(os);
        EXPECT_TRUE(ExtractArchive(archive, out, options, &counts).ok());
    }
    EXPECT_EQ(counts.done, files.size());
    EXPECT_LT(os.mostOpen(), 64u);
}

TEST(ExtractionSync, AFailedSyncLeavesNoNameAndNoTemporary) {
    struct Row {
        const char* what;
        bool whole;
        // What the name of the descriptor whose sync fails holds: for the whole
        // file system, the first file's.
        const char* name;
        const char* report;
        std::vector<std::string> left;
    } rows[] = {
        {"the destination's file system",
         true,
         ".a.txt.cleavix-",
         "a.txt: write error\nb.bin: write error\nc.txt: write error\n",
         {"mine.txt"}},
        {"one file of three",
         false,
         ".b.bin.cleavix-",
         "b.bin: write error\n",
         {"a.txt", "c.txt", "mine.txt"}},
    };
    const test::Bytes archive = test::MakeArchive({{"a.txt", test::TextBytes(5000, 1)},
                                                   {"b.bin", test::RandomBytes(70000, 2)},
                                                   {"c.txt", test::TextBytes(100, 3)}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TempDir dir;
        const std::string path = dir.path() + "a.lzh", out = dir.path() + "out/";
        test::WriteWholeFile(path, archive);
        ASSERT_EQ(SystemOs().MakeFolder(kCurrentFolder, out, 0700), 0);
        test::WriteWholeFile(out + "mine.txt", {'m'});
        test::FaultyOs os;
        os.SayWholeSyncCovers(row.whole);
        os.Arm(FaultCall::kSync, row.name, EIO);
        Counts counts;
        Outcome outcome;
        {
            ScopedOs faulty(os);
            outcome = ExtractAll(path, out, &counts);
        }
        EXPECT_GT(os.failed(), 0);
        EXPECT_EQ(outcome.report(), row.report);
        EXPECT_EQ(outcome.error(), EIO);
        EXPECT_EQ(Listed(out), row.left);
        EXPECT_EQ(test::ReadWholeFile(out + "mine.txt"), test::Bytes{'m'});
    }
}

}  // namespace
}  // namespace cleavix::lha
