// The door from a front end's choices to a running job: the request it
// makes, the total it sets, what it refuses, and the password it wipes.

#include "workers/job_door.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>

#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/workers/recording_owner.h"
#include "workers/job_runner.h"

namespace cleavix {
namespace {

class JobDoorTest : public ::testing::Test {
  public:
    TempFolder dir;
    PosixFileSystem files;
    JobProgress progress;
    RecordingOwner owner;
    JobSurroundings with{SettingsRecord{}, FallbackKey{}, &files, &progress};
    std::vector<JobRequest> admitted;

    JobConversation Talk(JobOwner* answer) {
        JobConversation talk;
        talk.ask = [](std::string_view) { return true; };
        talk.admit = [this, answer](const JobRequest& request) {
            admitted.push_back(request);
            return answer;
        };
        return talk;
    }
    JobChoices PlainSplit() {
        JobChoices choices;
        choices.pieceSize = 1000;
        choices.files = {dir / "b.bin", dir / "a.bin"};
        return choices;
    }
};

// A split sets the bar to its sources' sizes; a join to its pieces' total.
// The front end sees the finished request before the start.
TEST_F(JobDoorTest, TheJobStartsWithItsTotalAndTheRequestMadeOnce) {
    WriteBytes(dir / "a.bin", PatternBytes(2500));
    WriteBytes(dir / "b.bin", PatternBytes(700));
    JobChoices split = PlainSplit();
    split.outputDir = dir / "out/";
    progress.bytesDone = 99;
    JobStart start = StartJob(split, with, Talk(&owner));
    WaitForJob();
    ASSERT_EQ(start.status, JobStartStatus::kStarted);
    EXPECT_EQ(start.totalBytes, 3200);
    EXPECT_EQ(start.pieceSizeKB, 1);
    ASSERT_EQ(admitted.size(), 1u);
    EXPECT_EQ(admitted[0].targetName, "b.bin");
    EXPECT_EQ(admitted[0].outputDir, dir / "out/");
    EXPECT_EQ(admitted[0].keyText, kNoPasswordOrSeed);
    EXPECT_EQ(owner.endings, 1);

    WriteBytes(dir / "info.set", "f no 1 1 1");
    WriteBytes(dir / "data1", PatternBytes(1000));
    WriteBytes(dir / "data2", PatternBytes(400));
    JobChoices join;
    join.kind = JobKind::kJoin;
    join.setFile = dir / "info.set";
    join.password = "typed";
    join.piecesOnMedia = true;
    start = StartJob(join, with, Talk(nullptr));
    EXPECT_EQ(start.status, JobStartStatus::kNotAdmitted);
    EXPECT_EQ(start.totalBytes, 0) << "on media without a checksum file: unknown";
    join.password = "typed";
    join.piecesOnMedia = false;
    start = StartJob(join, with, Talk(nullptr));
    EXPECT_EQ(start.totalBytes, 1400);
    EXPECT_EQ(progress.totalBytes.load(), 1400);
    EXPECT_EQ(progress.bytesDone.load(), 0);
    ASSERT_EQ(admitted.size(), 3u);
    EXPECT_EQ(admitted[2].targetName, dir / "info.set");
    EXPECT_EQ(admitted[2].workDir, dir.path());
    EXPECT_EQ(admitted[2].keyText, "typed");
    EXPECT_FALSE(admitted[2].piecesOnMedia);
}

// The password is the door's to wipe, whatever became of the start.
TEST_F(JobDoorTest, ThePasswordIsWipedOnEveryWayOut) {
    WriteBytes(dir / "a.bin", PatternBytes(10));
    struct Row {
        const char* what;
        std::int64_t pieceSize;
        bool admit;
        JobStartStatus status;
    };
    const Row rows[] = {
        {"no size", 0, true, JobStartStatus::kNoPieceSize},
        {"refused by the front end", 1000, false, JobStartStatus::kNotAdmitted},
        {"started", 1000, true, JobStartStatus::kStarted},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        JobChoices choices = PlainSplit();
        choices.files = {dir / "a.bin"};
        choices.outputDir = dir / (std::string(r.what) + "/");
        ASSERT_EQ(::mkdir(choices.outputDir.c_str(), 0700), 0);
        choices.pieceSize = r.pieceSize;
        choices.noPassword = false;
        choices.password = "secret";
        EXPECT_EQ(StartJob(choices, with, Talk(r.admit ? &owner : nullptr)).status, r.status);
        WaitForJob();
        EXPECT_TRUE(choices.password.empty());
    }
}

// While a job's thread runs, a second start changes nothing: not the
// counters of the running job, not its owner.
TEST_F(JobDoorTest, ASecondStartWhileAJobRunsLeavesItAlone) {
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    ASSERT_TRUE(StartJobThread([&] {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });
    }));
    WriteBytes(dir / "a.bin", PatternBytes(10));
    progress.bytesDone = 5;
    progress.totalBytes = 50;
    JobChoices choices = PlainSplit();
    EXPECT_EQ(StartJob(choices, with, Talk(&owner)).status, JobStartStatus::kStillRunning);
    EXPECT_TRUE(admitted.empty());
    EXPECT_EQ(progress.bytesDone.load(), 5);
    EXPECT_EQ(progress.totalBytes.load(), 50);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    WaitForJob();
}

}  // namespace
}  // namespace cleavix
