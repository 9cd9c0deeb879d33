// The join as the user meets it: every failure with its exact notice and
// what is left behind, sets with gaps, names from outside, keys, deletion.

#include <gtest/gtest.h>

#include <functional>

#include "engine/messages.h"
#include "engine/piece_names.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

const std::string kData = PatternBytes(2500, 42);

class JoinTest : public EngineFixture {
  public:
    // The set of a plain numbered split of src.bin (2500 bytes in pieces of
    // 1000): data1, data2, data3 and info.set; the source itself is gone.
    void MakeSet() {
        for (int n = 1; n <= 3; ++n) {
            WriteBytes(dir / NumberedName(n), kData.substr((n - 1) * 1000, 1000));
        }
        WriteBytes(dir / "info.set", "src.bin no 1 1 1");
    }
    Names Questions() const {
        Names asked;
        for (const RecordedNotice& n : notices.notices()) {
            if (n.question) asked.push_back(n.text);
        }
        return asked;
    }
};

struct JoinFailure {
    const char* what;
    std::function<void(JoinTest&)> setUp;
    Names errors;
    Names left;
    std::int64_t joinedBytes;  // -1: no joined file
};

void PrintTo(const JoinFailure& c, std::ostream* os) {
    *os << c.what;
}

class JoinFailureTest : public JoinTest, public ::testing::WithParamInterface<JoinFailure> {};

// The user says Yes to deleting, so whatever is left stayed on purpose.
TEST_P(JoinFailureTest, FailsWithItsNoticeAndKeepsWhatMustStay) {
    const JoinFailure& c = GetParam();
    MakeSet();
    c.setUp(*this);
    notices.defaultAnswer = true;
    JobState job = JoinJob();
    EXPECT_EQ(Join(job), 1);
    EXPECT_EQ(Errors(), c.errors);
    EXPECT_EQ(dir.Names(), c.left);
    if (c.joinedBytes >= 0) {
        EXPECT_EQ(ReadBytes(dir / "src.bin"), kData.substr(0, c.joinedBytes));
    }
    for (const std::string& name : c.left) {
        if (name.rfind("data", 0) == 0) {
            const int n = std::stoi(name.substr(4));
            if (n > 3) continue;  // a piece moved to a later name
            EXPECT_EQ(ReadBytes(dir / name), kData.substr((n - 1) * 1000, 1000)) << name;
        }
    }
}

const Names kSet = {"data1", "data2", "data3", "info.set"};

INSTANTIATE_TEST_SUITE_P(
    Rows, JoinFailureTest,
    ::testing::Values(JoinFailure{"set file missing",
                                  [](JoinTest& t) { std::remove((t.dir / "info.set").c_str()); },
                                  {kMsgCannotOpen},
                                  {"data1", "data2", "data3"},
                                  -1},
                      JoinFailure{"set file read fails",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kRead, "info.set"});
                                  },
                                  {kMsgReadError},
                                  kSet,
                                  -1},
                      JoinFailure{"set file cannot be closed",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kClose, "info.set"});
                                  },
                                  {kMsgCannotClose},
                                  kSet,
                                  -1},
                      JoinFailure{"joined file cannot be created",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kCreate, "src.bin"});
                                  },
                                  {kMsgCannotCreate},
                                  kSet,
                                  -1},
                      JoinFailure{"write fails",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kWrite, "src.bin", 1, 1500});
                                  },
                                  {kMsgWriteError},
                                  {"data2", "data3", "info.set", "src.bin"},
                                  1500},
                      JoinFailure{"write fails and so does the close",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kWrite, "src.bin", 1, 1500});
                                      t.files.Add({FaultOp::kClose, "src.bin"});
                                  },
                                  {kMsgWriteError, kMsgCannotClose},
                                  {"data2", "data3", "info.set", "src.bin"},
                                  1500},
                      JoinFailure{"piece cannot be closed",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kClose, "data2"});
                                  },
                                  {kMsgCannotClose},
                                  {"data2", "data3", "info.set", "src.bin"},
                                  2000},
                      JoinFailure{"joined file cannot be closed at the end",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kClose, "src.bin"});
                                  },
                                  {kMsgCannotClose},
                                  {"info.set", "src.bin"},
                                  2500},
                      JoinFailure{"read fails inside a piece",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kRead, "data2", 1, 100});
                                  },
                                  {kMsgReadError},
                                  {"data2", "data3", "info.set", "src.bin"},
                                  1100},
                      // Nothing joined: the empty joined file would only block a retry.
                      JoinFailure{"read fails at the first byte",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kRead, "data1"});
                                  },
                                  {kMsgReadError},
                                  kSet,
                                  -1},
                      JoinFailure{"piece vanishes during the join",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kOpen, "data2"});
                                  },
                                  {kMsgCannotOpen},
                                  {"data2", "data3", "info.set", "src.bin"},
                                  1000},
                      JoinFailure{"first piece missing",
                                  [](JoinTest& t) { std::remove((t.dir / "data1").c_str()); },
                                  {kMsgCannotOpen},
                                  {"data2", "data3", "info.set"},
                                  -1},
                      JoinFailure{"a gap in the set",
                                  [](JoinTest& t) { std::remove((t.dir / "data2").c_str()); },
                                  {kMsgCannotOpen},
                                  {"data1", "data3", "info.set"},
                                  -1},
                      JoinFailure{"a piece far beyond a gap",
                                  [](JoinTest& t) {
                                      std::remove((t.dir / "data2").c_str());
                                      std::rename((t.dir / "data3").c_str(),
                                                  (t.dir / "data10").c_str());
                                  },
                                  {kMsgCannotOpen},
                                  {"data1", "data10", "info.set"},
                                  -1},
                      // The data must be on stable storage before a piece goes.
                      JoinFailure{"sync before deleting fails",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kSync, "src.bin", 2});
                                  },
                                  {kMsgWriteError},
                                  {"data2", "data3", "info.set", "src.bin"},
                                  2000},
                      JoinFailure{"sync before deleting the set file fails",
                                  [](JoinTest& t) {
                                      t.files.Arm({FaultOp::kSync, "src.bin", 4});
                                  },
                                  {kMsgWriteError},
                                  {"info.set", "src.bin"},
                                  2500}),
    [](const ::testing::TestParamInfo<JoinFailure>& info) {
        std::string name = info.param.what;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(JoinTest, ExistingJoinedFileFailsBeforeStartNoticeAndQuestion) {
    MakeSet();
    WriteBytes(dir / "src.bin", "mine");
    JobState job = JoinJob();
    EXPECT_EQ(Join(job), 1);
    EXPECT_EQ(notices.Texts(), Names{kMsgCannotCreate});
    EXPECT_EQ(ReadBytes(dir / "src.bin"), "mine");
}

TEST_F(JoinTest, JoinsAllAndReportsTheWalk) {
    MakeSet();
    JobState job = JoinJob("typed but the set is plain");
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(dir / "src.bin"), kData);
    EXPECT_EQ(notices.Texts(), (Names{kMsgJoinStart, kMsgAskDelete, kMsgJoinDone}));
    EXPECT_EQ(dir.Names(), (Names{"data1", "data2", "data3", "info.set", "src.bin"}));
    EXPECT_EQ(progress.bytesDone.load(), 2500);
    EXPECT_EQ(job.nameSeed, "src.bin");
    EXPECT_EQ(job.targetName, "data4");
}

TEST_F(JoinTest, FailedDeletionIsNotReported) {
    MakeSet();
    files.Arm({FaultOp::kDelete, "data2"});
    notices.defaultAnswer = true;
    JobState job = JoinJob();
    ASSERT_EQ(Join(job), 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(dir.Names(), (Names{"data2", "src.bin"}));
}

TEST_F(JoinTest, EmptyLastPieceIsJoinedAndDeleted) {
    WriteBytes(dir / "data1", "abc");
    WriteBytes(dir / "data2", "");
    WriteBytes(dir / "info.set", "f no 1 1 1");
    notices.defaultAnswer = true;
    JobState job = JoinJob();
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(dir.Names(), Names{"f"});
}

// Names in a set file come from outside: none may reach another folder.
TEST_F(JoinTest, NamesThatLeaveTheFolderAreRefused) {
    for (const char* text : {"../evil no 1 1 1", "a/b no 1 1 1", ". no 1 1 1", ".. no 1 1 1",
                             " no 1 1 1", "f ../x 0 1 1", "f .. 0 1 1", "f  0 1 1"}) {
        TempFolder outer;
        ASSERT_TRUE(real.MakeFolder(outer / "set").ok());
        const std::string folder = outer / "set/";
        WriteBytes(folder + "info.set", text);
        WriteBytes(folder + "data1", "x");
        WriteBytes(outer / "x", "x");
        JobState job = JoinJob();
        job.workDir = folder;
        job.targetName = folder + "info.set";
        notices.Clear();
        EXPECT_EQ(Join(job), 1) << text;
        EXPECT_EQ(Errors(), Names{kMsgCannotCreate}) << text;
        EXPECT_EQ(outer.Names(), (Names{"set", "x"})) << text;
        Names inside;
        ASSERT_TRUE(real.ListFolder(folder, &inside).ok());
        EXPECT_EQ(inside.size(), 2u) << text;
    }
}

TEST_F(JoinTest, SpacesComeBackAsTheFlagsSay) {
    WriteBytes(dir / "my piece", "12");
    WriteBytes(dir / "info.set", "my_file.txt my_piece 0 1 0");
    JobState job = JoinJob();
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(dir / "my file.txt"), "12");

    TempFolder other;
    WriteBytes(other / "data1", "34");
    WriteBytes(other / "info.set", "data_lha.lzh no 1 1 1");
    JobState kept = JoinJob();
    kept.workDir = other.path();
    kept.targetName = other / "info.set";
    ASSERT_EQ(Join(kept), 0);
    EXPECT_EQ(ReadBytes(other / "data_lha.lzh"), "34");
    EXPECT_EQ(kept.nameSeed, "data_lha.lzh");
}

TEST_F(JoinTest, SetFileFromJapaneseWindows) {
    WriteBytes(dir / "data1", "sjis");
    WriteBytes(dir / "info.set", "\x83\x65\x83\x58\x83\x67.txt no 1 1 1");
    JobState job = JoinJob();
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(dir / "テスト.txt"), "sjis");
}

// Names of 255 bytes make a set text of 517 bytes; it is read whole.
TEST_F(JoinTest, LongestSetTextIsReadWhole) {
    const std::string fileName = std::string(251, 'f') + ".bin";
    const std::string seed(255, 'S');
    WriteBytes(dir / fileName, kData);
    JobState split = SplitJob(fileName, 1000);
    split.numberedNames = 0;
    split.nameSeed = seed;
    split.noPassword = 0;
    split.keyText = "k";
    ASSERT_EQ(Split(split), 0);
    EXPECT_EQ(ReadBytes(dir / "info.set").size(), 517u);
    ASSERT_EQ(std::rename((dir / fileName).c_str(), (dir / "original").c_str()), 0);
    JobState join = JoinJob("k");
    ASSERT_EQ(Join(join), 0);
    EXPECT_EQ(ReadBytes(dir / fileName), kData);
}

// Every name of a scrambled cycle present: the join stops where the names
// would come round again instead of appending forever.
TEST_F(JoinTest, CyclicScrambledSetEnds) {
    std::string name = "a";
    std::string expected;
    for (int n = 0; n < 29; ++n) {
        WriteBytes(dir / name, name);
        expected += name;
        NextScrambledName(name);
    }
    EXPECT_EQ(name, "a");
    WriteBytes(dir / "info.set", "out a 0 1 1");
    JobState job = JoinJob();
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(dir / "out"), expected);
}

TEST_F(JoinTest, KeysAsTheSettingsSay) {
    WriteBytes(dir / "src.bin", kData);
    JobState split = SplitJob("src.bin", 1000);
    split.noPassword = 0;
    split.keyText = "right";
    ASSERT_EQ(Split(split), 0);
    ASSERT_EQ(std::rename((dir / "src.bin").c_str(), (dir / "original").c_str()), 0);

    // A wrong password goes undetected: right length, wrong bytes.
    JobState wrong = JoinJob("wrong");
    ASSERT_EQ(Join(wrong), 0);
    EXPECT_EQ(ReadBytes(dir / "src.bin").size(), kData.size());
    EXPECT_NE(ReadBytes(dir / "src.bin"), kData);
    std::remove((dir / "src.bin").c_str());

    // The settings key in force wins over what was typed.
    settings.keyEnabled = kSwitchOn;
    settings.settingsKey = "right";
    JobState typed = JoinJob("anything");
    ASSERT_EQ(Join(typed), 0);
    EXPECT_EQ(ReadBytes(dir / "src.bin"), kData);
    EXPECT_EQ(typed.keyText, "right");
}

TEST_F(JoinTest, MissingFallbackKeyFailsOnlyForEncryptedSets) {
    fallbackKey = {"", "cleavix.conf: fallbackKey がありません。"};
    WriteBytes(dir / "data1", "x");
    WriteBytes(dir / "info.set", "f no 1 0 1");
    JobState job = JoinJob("");
    EXPECT_EQ(Join(job), 1);
    EXPECT_EQ(Errors(), Names{std::string(kMsgNoFallbackKey) + "\n" + fallbackKey.problem});
    EXPECT_FALSE(FileExists(dir / "f"));
    WriteBytes(dir / "info.set", "f no 1 1 1");
    job = JoinJob("");
    EXPECT_EQ(Join(job), 0);
}

}  // namespace
}  // namespace cleavix
