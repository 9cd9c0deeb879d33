// Packing with the real archiver and unpacking as a join does, without the
// split engine in between: the joined archive is the packed one, copied.

#include "workers/archive_extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/path_helpers.h"
#include "common/translation.h"
#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/workers/recording_owner.h"
#include "workers/archive_pack.h"
#include "workers/worker_texts.h"

namespace cleavix {
namespace {

namespace fs = std::filesystem;

class ArchiveRoundTripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* folder : {"a", "b", "set"}) fs::create_directories(temp / folder);
        WriteBytes(temp / "a/x.txt", PatternBytes(70000, 1));
        WriteBytes(temp / "b/x.txt", "from b");
        WriteBytes(temp / "b/y", "");
        job.files = &posix;
        job.owner = &owner;
        job.progress = &progress;
        job.archiverSearch = {{CLEAVIX_ARCHIVER_DIR}};
        job.request.workDir = temp / "set/";
    }

    // Packs the three files and leaves the archive where a join would.
    void PackIntoSetFolder() {
        Archiver archiver;
        ASSERT_EQ(archiver.Load(job.archiverSearch), ArchiverLoad::kLoaded);
        PackedArchive packed;
        ASSERT_EQ(PackChosenFiles(posix, {temp / "a/x.txt", temp / "b/x.txt", temp / "b/y"},
                                  archiver, &packed),
                  PackResult::kPacked);
        archiver.Release();
        fs::copy_file(packed.path, temp / "set/data_lha.lzh");
        DiscardArchive(posix, packed);
    }

    TempFolder temp;
    PosixFileSystem posix;
    RecordingOwner owner;
    JobProgress progress;
    WorkerJob job;
};

TEST_F(ArchiveRoundTripTest, EveryFileComesBackAndTheArchiveGoes) {
    WriteBytes(temp / "a/data_lha.lzh", "the user's own");
    PackIntoSetFolder();
    // The user's file of the archive's name is untouched, and nothing of
    // the step is left beside it.
    EXPECT_EQ(ReadBytes(temp / "a/data_lha.lzh"), "the user's own");
    EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"data_lha.lzh", "x.txt"}));

    EXPECT_EQ(ExtractJoinedArchive(job), 0);
    EXPECT_EQ(owner.statuses, std::vector<std::string>{kStatusExtracting});
    EXPECT_TRUE(owner.notices.notices().empty());
    EXPECT_EQ(NamesIn(temp / "set/"), (std::vector<std::string>{"x (2).txt", "x.txt", "y"}));
    EXPECT_EQ(ReadBytes(temp / "set/x.txt"), PatternBytes(70000, 1));
    EXPECT_EQ(ReadBytes(temp / "set/x (2).txt"), "from b");
}

// The output folder is the user's: a folder there named as the step's
// private ones, which no one holds, is not the join's to clear.
TEST_F(ArchiveRoundTripTest, TheUsersFolderOfThePrivateNamingStays) {
    PackIntoSetFolder();
    fs::create_directories(temp / "set/.cleavix-backup");
    WriteBytes(temp / "set/.cleavix-backup/mine", "mine");
    EXPECT_EQ(ExtractJoinedArchive(job), 0);
    EXPECT_EQ(ReadBytes(temp / "set/.cleavix-backup/mine"), "mine");
    EXPECT_EQ(NamesIn(temp / "set/"),
              (std::vector<std::string>{".cleavix-backup", "x (2).txt", "x.txt", "y"}));
}

TEST_F(ArchiveRoundTripTest, AnEntryThatMeetsAFileFailsAndTheArchiveStays) {
    PackIntoSetFolder();
    WriteBytes(temp / "set/y", "already here");
    EXPECT_EQ(ExtractJoinedArchive(job), 1);
    EXPECT_EQ(ReadBytes(temp / "set/y"), "already here");
    EXPECT_TRUE(FileExists(temp / "set/data_lha.lzh"));
    ASSERT_EQ(owner.notices.notices().size(), 1u);
    EXPECT_EQ(owner.notices.notices()[0].text.rfind(kExtractFailed, 0), 0u);
    EXPECT_EQ(owner.notices.notices()[0].kind, NoticeKind::kError);
}

TEST_F(ArchiveRoundTripTest, ALinkInTheFolderIsNeverWrittenThrough) {
    PackIntoSetFolder();
    fs::create_symlink(temp / "b/y", temp / "set/x.txt");
    WriteBytes(temp / "b/y", "target");
    EXPECT_EQ(ExtractJoinedArchive(job), 1);
    EXPECT_EQ(ReadBytes(temp / "b/y"), "target");
    EXPECT_TRUE(FileExists(temp / "set/data_lha.lzh"));
}

TEST_F(ArchiveRoundTripTest, TheArchiversReportIsShownInWholeLinesOnly) {
    // Enough long Japanese names that the report overflows its buffer.
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) {
        files.push_back(temp / ("a/長い名前のファイル" + std::to_string(i) + ".txt"));
        WriteBytes(files.back(), "x");
        WriteBytes(temp / "set/" + BaseName(files.back()), "already here");
    }
    Archiver archiver;
    ASSERT_EQ(archiver.Load(job.archiverSearch), ArchiverLoad::kLoaded);
    PackedArchive packed;
    ASSERT_EQ(PackChosenFiles(posix, files, archiver, &packed), PackResult::kPacked);
    archiver.Release();
    fs::copy_file(packed.path, temp / "set/data_lha.lzh");
    DiscardArchive(posix, packed);

    EXPECT_EQ(ExtractJoinedArchive(job), 1);
    ASSERT_EQ(owner.notices.notices().size(), 1u);
    const std::string& text = owner.notices.notices()[0].text;
    ASSERT_EQ(text.rfind(std::string(kExtractFailed) + "\n", 0), 0u);
    std::istringstream lines(text.substr(std::string(kExtractFailed).size() + 1));
    // In the program's words: each entry's name, then the reason on a line
    // of its own (where the catalog finds it for the English program).
    int shown = 0;
    for (std::string line; std::getline(lines, line); ++shown) {
        if (shown % 2 == 0)
            EXPECT_EQ(line.rfind("長い名前のファイル", 0), 0u) << line;
        else
            EXPECT_EQ(line, "同じ名前のファイルがあるため、上書きしませんでした。");
    }
    EXPECT_GT(shown, 1);
}

// The whole message of a failed extraction, in Japanese and, through the
// catalog, in English, with no word of the other language left in it.
TEST_F(ArchiveRoundTripTest, FailedExtractionSaysWhyInTheProgramsLanguage) {
    PackIntoSetFolder();
    WriteBytes(temp / "set/x.txt", "already here");
    EXPECT_EQ(ExtractJoinedArchive(job), 1);
    ASSERT_EQ(owner.notices.notices().size(), 1u);
    const std::string text = owner.notices.notices()[0].text;
    EXPECT_EQ(text, std::string(kExtractFailed) +
                        "\nx.txt\n同じ名前のファイルがあるため、上書きしませんでした。");
    UseLanguage("en", CLEAVIX_LOCALE_DIR);
    const std::string english = Translate(text);
    UseLanguage("ja", CLEAVIX_LOCALE_DIR);
    EXPECT_NE(english.find("\nx.txt\nA file of the same name exists; it was not overwritten."),
              std::string::npos)
        << english;
    EXPECT_EQ(english.find("上書き"), std::string::npos) << english;
}

// A folder goes in with its tree, and both steps count their bytes to
// their totals: the files' bytes going in, the archive's coming out.
TEST_F(ArchiveRoundTripTest, AFolderComesBackWithItsTreeAndTheCountsReachTheirTotals) {
    fs::create_directories(temp / "a/tree/sub");
    fs::create_directories(temp / "a/tree/empty");
    WriteBytes(temp / "a/tree/sub/z.bin", PatternBytes(90000, 3));
    fs::create_symlink("sub/z.bin", temp / "a/tree/link");
    const std::vector<std::string> chosen = {temp / "a/tree/", temp / "a/x.txt"};
    EXPECT_EQ(PackedBytes(posix, chosen), 90000 + 70000);

    Archiver archiver;
    ASSERT_EQ(archiver.Load(job.archiverSearch), ArchiverLoad::kLoaded);
    PackedArchive packed;
    PackWatch watch;
    std::string leftOut;
    watch.progress = &progress.bytesDone;
    watch.leftOut = &leftOut;
    ASSERT_EQ(PackChosenFiles(posix, chosen, archiver, &packed, watch), PackResult::kPacked);
    archiver.Release();
    EXPECT_EQ(progress.bytesDone.load(), 90000 + 70000);
    EXPECT_EQ(leftOut, temp / "a/tree/link\nシンボリックリンクは書庫に入れませんでした。\n");
    fs::copy_file(packed.path, temp / "set/data_lha.lzh");
    DiscardArchive(posix, packed);

    const std::int64_t archiveBytes =
        static_cast<std::int64_t>(fs::file_size(temp / "set/data_lha.lzh"));
    EXPECT_EQ(ExtractJoinedArchive(job), 0);
    EXPECT_EQ(progress.totalBytes.load(), archiveBytes);
    EXPECT_EQ(progress.bytesDone.load(), archiveBytes);
    EXPECT_EQ(NamesIn(temp / "set/"), (std::vector<std::string>{"tree", "x.txt"}));
    EXPECT_EQ(NamesIn(temp / "set/tree/"), (std::vector<std::string>{"empty", "sub"}));
    EXPECT_EQ(ReadBytes(temp / "set/tree/sub/z.bin"), PatternBytes(90000, 3));
}

// A folder chosen with a file inside it: the archive is built beside the
// folder, so the tree never takes in the archive being written.
TEST_F(ArchiveRoundTripTest, AFolderHoldingTheFirstFileKeepsTheArchiveOutOfItsTree) {
    Archiver archiver;
    ASSERT_EQ(archiver.Load(job.archiverSearch), ArchiverLoad::kLoaded);
    PackedArchive packed;
    ASSERT_EQ(PackChosenFiles(posix, {temp / "b/y", temp / "b"}, archiver, &packed),
              PackResult::kPacked);
    archiver.Release();
    EXPECT_EQ(packed.folder.rfind(temp / ".cleavix-", 0), 0u) << packed.folder;
    fs::copy_file(packed.path, temp / "set/data_lha.lzh");
    DiscardArchive(posix, packed);
    EXPECT_EQ(ExtractJoinedArchive(job), 0);
    EXPECT_EQ(NamesIn(temp / "set/"), (std::vector<std::string>{"b", "y"}));
    EXPECT_EQ(NamesIn(temp / "set/b/"), (std::vector<std::string>{"x.txt", "y"}));
}

// An entry that cannot come out whole takes everything the extraction made
// with it: no file, no folder and no private folder stays.
TEST_F(ArchiveRoundTripTest, AFailedExtractionLeavesNothingItMade) {
    fs::create_directories(temp / "a/tree/sub");
    WriteBytes(temp / "a/tree/sub/first.txt", "first");
    WriteBytes(temp / "a/tree/sub/second.bin", PatternBytes(40000, 4));
    Archiver archiver;
    ASSERT_EQ(archiver.Load(job.archiverSearch), ArchiverLoad::kLoaded);
    PackedArchive packed;
    ASSERT_EQ(PackChosenFiles(posix, {temp / "a/tree"}, archiver, &packed), PackResult::kPacked);
    archiver.Release();
    std::string bytes = ReadBytes(packed.path);
    DiscardArchive(posix, packed);
    bytes[bytes.size() - 100] ^= 0x20;  // inside the last file's data
    WriteBytes(temp / "set/data_lha.lzh", bytes);

    EXPECT_EQ(ExtractJoinedArchive(job), 1);
    EXPECT_EQ(NamesIn(temp / "set/"), std::vector<std::string>{"data_lha.lzh"});
    ASSERT_EQ(owner.notices.notices().size(), 1u);
    EXPECT_NE(owner.notices.notices()[0].text.find("tree/sub/second.bin"), std::string::npos)
        << owner.notices.notices()[0].text;
}

struct MissingCase {
    const char* name;
    std::string folder;
    const char* message;
};

class ArchiverMissingTest : public ArchiveRoundTripTest,
                            public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ArchiverMissingTest, JoinedArchiveStaysAndTheMessageIsAlwaysShown) {
    PackIntoSetFolder();
    job.settings.errorNotices = Switch::kOff;
    job.archiverSearch = {{GetParam().folder.empty() ? temp / "b/" : GetParam().folder}};
    EXPECT_EQ(ExtractJoinedArchive(job), 1);
    EXPECT_TRUE(FileExists(temp / "set/data_lha.lzh"));
    EXPECT_EQ(owner.notices.TextsOf(NoticeKind::kAlways),
              std::vector<std::string>{GetParam().message});
    EXPECT_EQ(NamesIn(temp / "set/"), std::vector<std::string>{"data_lha.lzh"});
}

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiverMissingTest,
                         ::testing::Values(MissingCase{"NoLibrary", "", kArchiverMissing},
                                           MissingCase{"NoEntry", CLEAVIX_NO_ENTRY_DIR,
                                                       kArchiverEntryMissing}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cleavix
