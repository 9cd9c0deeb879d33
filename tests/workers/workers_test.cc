// The split and join workers on their own threads, with the real engine and
// archiver, reporting to a recording owner.

#include "workers/workers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "common/translation.h"
#include "engine/messages.h"
#include "engine/stored_size.h"
#include "platform/posix_file_system.h"
#include "platform/testing/faulty_file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/workers/recording_owner.h"
#include "workers/job_runner.h"
#include "workers/worker_texts.h"

namespace cleavix {
namespace {

class WorkersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(temp / "a");
        WriteBytes(temp / "a/p", PatternBytes(30000, 1));
        WriteBytes(temp / "a/q", std::string(30000, 'q'));
        job.request.files = {temp / "a/p", temp / "a/q"};
        job.request.workDir = temp / "a/";
        job.request.targetName = "p";
        job.request.keyText = "nothing";
        job.request.nameSeed = "nothing";
        job.request.pieceSize = 10000;
        job.progress = &progress;
        job.files = &posix;
        job.owner = &owner;
        job.archiverSearch = {{CLEAVIX_ARCHIVER_DIR}};
    }
    void RunSplit() {
        ASSERT_TRUE(StartSplitWorker(job));
        WaitForJob();
    }

    TempFolder temp;
    PosixFileSystem posix;
    JobProgress progress;
    RecordingOwner owner;
    WorkerJob job;
};

TEST_F(WorkersTest, ArchivedSplitReportsItsStagesAndTheArchivesSize) {
    RunSplit();
    EXPECT_EQ(owner.endings, 1);
    EXPECT_EQ(owner.result, 0);
    EXPECT_EQ(owner.statuses, (std::vector<std::string>{kStatusCompressing, kStatusSplitting}));
    // The bar's denominator is the archive, which the repeated bytes shrink.
    EXPECT_EQ(progress.bytesDone.load(), progress.totalBytes.load());
    EXPECT_GT(progress.totalBytes.load(), 30000);
    EXPECT_LT(progress.totalBytes.load(), 60000);
    EXPECT_EQ(ReadBytes(temp / "a/info.set").rfind("data_lha.lzh ", 0), 0u);
}

// The archive's pieces are known only once it is made: more volumes than
// pieces holding data are refused then, with the dialog's words, before any
// piece, and the archive goes.
TEST_F(WorkersTest, VolumesOverTheArchivesPiecesAreRefusedOnceItIsMade) {
    WriteBytes(temp / "a/p", std::string(30000, 'p'));  // packed into one piece
    job.request.recovery = {2, false};
    RunSplit();
    EXPECT_EQ(owner.result, 1);
    EXPECT_EQ(owner.notices.Texts(),
              std::vector<std::string>{FillNumbers(kRecoveryOverPieces, {1})});
    EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"p", "q"}));

    job.request.recovery = {1, false};
    RunSplit();
    EXPECT_EQ(owner.result, 0);
    EXPECT_TRUE(FileExists(temp / "a/info.vol00+01.par2"));
}

// An archive sealed into an age stream is longer by its head and a tag: a
// piece size just under the stream's leaves one more piece holding data
// than the archive alone would, and the count is of the stream.
TEST_F(WorkersTest, VolumesOverASealedArchivesPiecesCountTheStream) {
    job.request.pieceSize = 1 << 20;
    RunSplit();  // plain, to learn the archive's size
    ASSERT_EQ(owner.result, 0);
    const std::int64_t archive = progress.totalBytes.load();
    for (const std::string& name : NamesIn(temp / "a/"))
        if (name != "p" && name != "q") std::filesystem::remove(temp / ("a/" + name));

    job.request.noPassword = false;
    job.request.keyText = "sealed";
    job.request.cipher = Cipher::kAge;
    job.request.ageWorkFactor = 10;
    const std::int64_t stored = StoredSplitSize(job.request, job.settings, archive);
    ASSERT_GT(stored, archive);
    const struct {
        std::int64_t pieceSize;
        std::int64_t withData;
    } cases[] = {{stored, 1}, {stored - 1, 2}};
    for (const auto& c : cases) {
        owner = RecordingOwner();
        job.request.pieceSize = c.pieceSize;
        job.request.recovery = {c.withData + 1, false};
        RunSplit();
        EXPECT_EQ(owner.result, 1) << c.pieceSize;
        EXPECT_EQ(owner.notices.Texts(),
                  std::vector<std::string>{FillNumbers(kRecoveryOverPieces, {c.withData})})
            << c.pieceSize;
        EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"p", "q"}));
    }
    // As many volumes as the stream's pieces holding data are made.
    owner = RecordingOwner();
    job.request.recovery = {2, false};
    RunSplit();
    EXPECT_EQ(owner.result, 0) << testing::PrintToString(owner.notices.Texts());
    EXPECT_TRUE(FileExists(temp / "a/info.vol01+01.par2"));
    EXPECT_EQ(progress.bytesDone.load(), stored);
    EXPECT_EQ(progress.totalBytes.load(), stored);
}

struct Broken {
    const char* name;
    std::string folder;  // empty: a folder without any library
    const char* message;
    NoticeOwner boxOwner;
};

void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name;
}

class BrokenArchiverTest : public WorkersTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenArchiverTest, NothingIsArchivedOrSplit) {
    TempFolder empty;
    job.archiverSearch = {{GetParam().folder.empty() ? empty.path() : GetParam().folder}};
    RunSplit();
    EXPECT_EQ(owner.endings, 1);
    EXPECT_EQ(owner.result, 1);
    ASSERT_EQ(owner.notices.notices().size(), 1u);
    EXPECT_EQ(owner.notices.notices()[0].text, GetParam().message);
    EXPECT_EQ(owner.notices.notices()[0].kind, NoticeKind::kAlways);
    EXPECT_EQ(owner.notices.notices()[0].owner, GetParam().boxOwner);
    EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"p", "q"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenArchiverTest,
                         ::testing::Values(Broken{"NoLibrary", "", kArchiverMissing,
                                                  NoticeOwner::kJob},
                                           Broken{"NoEntry", CLEAVIX_NO_ENTRY_DIR,
                                                  kArchiverEntryMissing, NoticeOwner::kNone}),
                         [](const auto& info) { return std::string(info.param.name); });

// The archive step's own files: a private folder or a link it cannot make
// fails the split with the message of a file that cannot be created, and
// nothing is left beside the user's files.
struct PackFault {
    const char* name;
    FaultOp op;
};

void PrintTo(const PackFault& f, std::ostream* os) {
    *os << f.name;
}

class PackFailureTest : public WorkersTest, public ::testing::WithParamInterface<PackFault> {};

TEST_P(PackFailureTest, FailsWithTheCreateMessageAndLeavesNothing) {
    // Two files of one name: the second goes in through a link.
    std::filesystem::create_directories(temp / "b");
    WriteBytes(temp / "b/p", "another p");
    job.request.files = {temp / "a/p", temp / "b/p"};
    FaultyFileSystem faulty(posix);
    faulty.Arm({GetParam().op, "", 1, 0, EACCES});
    job.files = &faulty;
    RunSplit();
    EXPECT_TRUE(faulty.Fired());
    EXPECT_EQ(owner.result, 1);
    EXPECT_EQ(owner.notices.TextsOf(NoticeKind::kError),
              (std::vector<std::string>{kMsgCannotCreate, kSplitFailed}));
    EXPECT_EQ(owner.notices.notices().size(), 2u);
    EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(NamesIn(temp / "b/"), std::vector<std::string>{"p"});
    EXPECT_EQ(ReadBytes(temp / "b/p"), "another p");
}

INSTANTIATE_TEST_SUITE_P(Cases, PackFailureTest,
                         ::testing::Values(PackFault{"PrivateFolder", FaultOp::kMakePrivateFolder},
                                           PackFault{"Link", FaultOp::kMakeSymlink}),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the job's first stage only when the test lets it, so the job is
// certainly running meanwhile.
class HeldOwner : public RecordingOwner {
  public:
    std::shared_future<void> release;
    void ShowStatus(std::string_view text) override {
        release.wait();
        RecordingOwner::ShowStatus(text);
    }
};

TEST_F(WorkersTest, OnlyOneJobRunsAtATime) {
    std::promise<void> release;
    HeldOwner held;
    held.release = release.get_future().share();
    job.owner = &held;
    ASSERT_TRUE(StartSplitWorker(job));
    job.owner = &owner;
    EXPECT_FALSE(StartJoinWorker(job));
    EXPECT_FALSE(StartSplitWorker(job));
    release.set_value();
    WaitForJob();
    EXPECT_EQ(held.result, 0);
    EXPECT_EQ(owner.endings, 0);  // the refused starts ran nothing
}

TEST_F(WorkersTest, AJobKeepsTheSettingsOfItsStart) {
    std::promise<void> release;
    HeldOwner held;
    held.release = release.get_future().share();
    job.request.files = {temp / "a/q"};
    job.owner = &held;
    job.settings.compressAlways = Switch::kOn;
    ASSERT_TRUE(StartSplitWorker(job));
    // The front end changes its records while the job runs.
    job.settings.compressAlways = Switch::kOff;
    job.request.pieceSize = 1;
    job.request.files = {temp / "a/p", temp / "a/q"};
    release.set_value();
    WaitForJob();
    EXPECT_EQ(held.result, 0);
    EXPECT_EQ(held.statuses, (std::vector<std::string>{kStatusCompressing, kStatusSplitting}));
    EXPECT_TRUE(FileExists(temp / "a/data1"));
    EXPECT_FALSE(FileExists(temp / "a/data2"));  // the archive of 30000 'q' fits one piece
}

}  // namespace
}  // namespace cleavix
