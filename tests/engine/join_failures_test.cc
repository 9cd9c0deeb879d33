// Every way a join can fail, as the user meets it: the exact notices, what
// is left in the folder, and what the joined file holds.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "engine/messages.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

struct JoinFailure {
    const char* what;
    std::function<void(JoinTest&)> setUp;
    Names errors;
    // What each error notice names beside its text: the file ("DIR/" for
    // the test's folder) and the errno.
    std::vector<std::optional<FailureDetail>> details;
    Names left;
    std::int64_t joinedBytes;  // -1: no joined file
};

void PrintTo(const JoinFailure& c, std::ostream* os) {
    *os << c.what;
}

class JoinFailureTest : public JoinTest, public ::testing::WithParamInterface<JoinFailure> {};

// The user says Yes to deleting: a join that fails deletes nothing all the
// same, and leaves nothing under the joined file's name either (what it
// wrote went under a temporary name, which goes too).
TEST_P(JoinFailureTest, FailsWithItsNoticeAndKeepsWhatMustStay) {
    const JoinFailure& c = GetParam();
    MakeSet();
    c.setUp(*this);
    notices.defaultAnswer = true;
    JobRequest job = JoinJob();
    EXPECT_EQ(Join(job), 1);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(ErrorDetails(), c.details);
    // The same failure comes back as the job's status.
    EXPECT_EQ(outcome.status.code(), StatusCode::kFailed);
    EXPECT_EQ(StatusTexts(), c.errors);
    EXPECT_EQ(StatusDetails(), c.details);
    // Hidden names included: no temporary is left behind.
    EXPECT_EQ(dir.Names(), c.left);
    if (c.joinedBytes >= 0) {
        EXPECT_EQ(ReadBytes(dir / "src.bin"), kJoinData.substr(0, c.joinedBytes));
    }
    for (const std::string& name : c.left) {
        if (name.rfind("data", 0) == 0) {
            const int n = std::stoi(name.substr(4));
            if (n > 3) continue;  // a piece moved to a later name
            EXPECT_EQ(ReadBytes(dir / name), kJoinData.substr((n - 1) * 1000, 1000)) << name;
        }
    }
}

const Names kSet = {"data1", "data2", "data3", "info.set"};

INSTANTIATE_TEST_SUITE_P(
    Rows, JoinFailureTest,
    ::testing::Values(JoinFailure{"set file missing",
                                  [](JoinTest& t) { std::remove((t.dir / "info.set").c_str()); },
                                  {kMsgCannotOpen},
                                  {FailureDetail{"DIR/info.set", ENOENT}},
                                  {"data1", "data2", "data3"},
                                  -1},
                      JoinFailure{"set file read fails",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kRead, "info.set"});
                                  },
                                  {kMsgReadError},
                                  {FailureDetail{"DIR/info.set", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"set file cannot be closed",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kClose, "info.set"});
                                  },
                                  {kMsgCannotClose},
                                  {FailureDetail{"DIR/info.set", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"joined file cannot be created",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kCreate, "src.bin"});
                                  },
                                  {kMsgCannotCreate},
                                  {FailureDetail{"src.bin", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"write fails",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kWrite, "src.bin", 1, 1500});
                                  },
                                  {kMsgWriteError},
                                  {FailureDetail{"src.bin", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"write fails and so does the close",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kWrite, "src.bin", 1, 1500});
                                      t.files.Add({FaultOp::kClose, "src.bin"});
                                  },
                                  {kMsgWriteError, kMsgCannotClose},
                                  {FailureDetail{"src.bin", EIO}, FailureDetail{"src.bin", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"piece cannot be closed",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kClose, "data2"});
                                  },
                                  {kMsgCannotClose},
                                  {FailureDetail{"data2", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"joined file cannot be closed at the end",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kClose, "src.bin"});
                                  },
                                  {kMsgCannotClose},
                                  {FailureDetail{"src.bin", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"read fails inside a piece",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kRead, "data2", 1, 100});
                                  },
                                  {kMsgReadError},
                                  {FailureDetail{"data2", EIO}},
                                  kSet,
                                  -1},
                      // Nothing joined: the empty joined file would only block a retry.
                      JoinFailure{"read fails at the first byte",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kRead, "data1"});
                                  },
                                  {kMsgReadError},
                                  {FailureDetail{"data1", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"piece vanishes during the join",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kOpen, "data2"});
                                  },
                                  {kMsgCannotOpen},
                                  {FailureDetail{"data2", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"first piece missing",
                                  [](JoinTest& t) { std::remove((t.dir / "data1").c_str()); },
                                  {kMsgCannotOpen},
                                  {FailureDetail{"data1", ENOENT}},
                                  {"data2", "data3", "info.set"},
                                  -1},
                      JoinFailure{"a gap in the set",
                                  [](JoinTest& t) { std::remove((t.dir / "data2").c_str()); },
                                  {kMsgCannotOpen},
                                  {FailureDetail{"data2", ENOENT}},
                                  {"data1", "data3", "info.set"},
                                  -1},
                      JoinFailure{"a piece far beyond a gap",
                                  [](JoinTest& t) {
                                      std::remove((t.dir / "data2").c_str());
                                      std::rename((t.dir / "data3").c_str(),
                                                  (t.dir / "data10").c_str());
                                  },
                                  {kMsgCannotOpen},
                                  {FailureDetail{"data2", ENOENT}},
                                  {"data1", "data10", "info.set"},
                                  -1},
                      // Some disks of a set not copied yet: a long run of missing pieces.
                      JoinFailure{"a piece many names beyond a gap",
                                  [](JoinTest& t) {
                                      std::remove((t.dir / "data2").c_str());
                                      std::rename((t.dir / "data3").c_str(),
                                                  (t.dir / "data30").c_str());
                                  },
                                  {kMsgCannotOpen},
                                  {FailureDetail{"data2", ENOENT}},
                                  {"data1", "data30", "info.set"},
                                  -1},
                      // The whole joined file must be on stable storage, and
                      // its name in the folder, before anything goes.
                      JoinFailure{"sync before deleting fails",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kSync, "src.bin"});
                                  },
                                  {kMsgWriteError},
                                  {FailureDetail{"src.bin", EIO}},
                                  kSet,
                                  -1},
                      JoinFailure{"folder sync before the first deletion fails",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kSyncFolder, ""});
                                  },
                                  {kMsgWriteError},
                                  {FailureDetail{"DIR/", EIO}},
                                  {"data1", "data2", "data3", "info.set", "src.bin"},
                                  2500}),
    [](const ::testing::TestParamInfo<JoinFailure>& info) { return RowName(info.param.what); });

}  // namespace
}  // namespace cleavix
