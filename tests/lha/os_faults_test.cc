// The archiver when the system fails it part-way: whatever fails, no partial
// file is left under an entry's name, an archive being rewritten stays as it
// was, and the failure is told as the user reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "faulty_os.h"
#include "lha/archive_files.h"
#include "lha_test_util.h"
#include "os.h"

namespace cleavix::lha {
namespace {

using test::FaultCall;

// What a folder holds, hidden names too, in order.
std::vector<std::string> Listed(const std::string& folder) {
    std::vector<std::string> names;
    EXPECT_EQ(SystemOs().ListFolder(kCurrentFolder, folder, &names), 0) << folder;
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OsFaults, FailuresLeaveNothingHalfDoneAndAreToldAsTheyAre) {
    struct Row {
        const char* what;
        char command;  // x, a or d
        FaultCall call;
        const char* name;  // part of the name of the file whose call fails
        int error;
        int pass;            // calls that go through first
        const char* report;  // "@" stands for the archive's path
    } rows[] = {
        {"a full disk mid-extraction", 'x', FaultCall::kWrite, ".big.bin.cleavix-", ENOSPC, 1,
         "big.bin: write error\n"},
        {"an extracted file that does not sync", 'x', FaultCall::kSync, ".big.bin.cleavix-", EIO, 0,
         "big.bin: write error\n"},
        {"a full disk while the archive is copied to add", 'a', FaultCall::kWrite, ".a.lzh.",
         ENOSPC, 0, "@: No space left on device\n"},
        {"the added-to archive does not sync", 'a', FaultCall::kSync, ".a.lzh.", EIO, 0,
         "@: Input/output error\n"},
        {"the added-to archive cannot take the name", 'a', FaultCall::kRename, "a.lzh", EIO, 0,
         "@: Input/output error\n"},
        {"the archive without the entry does not sync", 'd', FaultCall::kSync, ".a.lzh.", EIO, 0,
         "@: Input/output error\n"},
        {"the archive without the entry cannot take the name", 'd', FaultCall::kRename, "a.lzh",
         EIO, 0, "@: Input/output error\n"},
    };
    const test::Bytes big = test::RandomBytes(400 << 10, 1);
    const test::Bytes small = test::TextBytes(3000, 2);
    const test::Bytes archive = test::MakeArchive({{"big.bin", big}, {"small.txt", small}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::TempDir dir;
        const std::string path = dir.path() + "a.lzh", out = dir.path() + "out/";
        test::WriteWholeFile(path, archive);
        test::WriteWholeFile(dir.path() + "new.txt", test::TextBytes(5000, 3));
        ASSERT_EQ(SystemOs().MakeFolder(kCurrentFolder, out, 0700), 0);
        const std::vector<std::string> before = Listed(dir.path());

        test::FaultyOs os;
        // Extracted files synced one by one, so that one file's failed sync
        // fails it alone (a whole file system's: extraction_sync_test.cc).
        os.SayWholeSyncCovers(false);
        os.Arm(row.call, row.name, row.error, row.pass);
        Counts counts;
        Outcome outcome;
        {
            ScopedOs faulty(os);
            if (row.command == 'x') outcome = ExtractAll(path, out, &counts);
            if (row.command == 'a') outcome = AddFiles(path, {dir.path() + "new.txt"}, &counts);
            if (row.command == 'd') outcome = DeleteEntries(path, {"small.txt"}, &counts);
        }
        EXPECT_GT(os.failed(), 0);
        EXPECT_FALSE(outcome.ok());
        std::string report = row.report;
        if (report[0] == '@') report.replace(0, 1, path);
        EXPECT_EQ(outcome.report(), report);
        EXPECT_EQ(outcome.error(), row.error);

        // The archive is as it was, and nothing is left beside it.
        EXPECT_TRUE(test::ReadWholeFile(path) == archive);
        EXPECT_EQ(Listed(dir.path()), before);
        if (row.command == 'x') {
            // The other entry came out; the failed one left nothing, not even its temporary.
            EXPECT_EQ(Listed(out), std::vector<std::string>{"small.txt"});
            EXPECT_EQ(counts.done, 1u);
            EXPECT_EQ(counts.failed, 1u);
        }
    }
}

}  // namespace
}  // namespace cleavix::lha
