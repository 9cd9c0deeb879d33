// The join as the user meets it: every failure with its exact notice and
// what is left behind, sets with gaps, names from outside, keys, deletion.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/path_helpers.h"
#include "engine/messages.h"
#include "engine/piece_names.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

TEST_F(JoinTest, ExistingJoinedFileFailsBeforeStartNoticeAndQuestion) {
    MakeSet();
    WriteBytes(dir / "src.bin", "mine");
    JobRequest job = JoinJob();
    EXPECT_EQ(Join(job), 1);
    EXPECT_EQ(notices.Texts(), Names{kMsgCannotCreate});
    EXPECT_EQ(ReadBytes(dir / "src.bin"), "mine");
}

TEST_F(JoinTest, JoinsAllAndReportsTheWalk) {
    MakeSet();
    JobRequest job = JoinJob("typed but the set is plain");
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(dir / "src.bin"), kJoinData);
    EXPECT_EQ(notices.Texts(), (Names{kMsgJoinStart, kMsgAskDelete, kMsgJoinDone}));
    EXPECT_EQ(dir.Names(), (Names{"data1", "data2", "data3", "info.set", "src.bin"}));
    EXPECT_EQ(progress.bytesDone.load(), 2500);
    EXPECT_EQ(outcome.joinedName, "src.bin");
    EXPECT_EQ(outcome.pieces, 3);
    EXPECT_EQ(outcome.bytes, 2500);
}

// The joined file is whole: a piece that cannot go is said, the join
// still succeeds, and the files that describe the set stay with it.
TEST_F(JoinTest, APieceThatCannotBeDeletedIsSaidAndKeepsTheSetFile) {
    MakeSet();
    files.Arm({FaultOp::kDelete, "data2", 1, 0, EPERM});
    notices.defaultAnswer = true;
    JobRequest job = JoinJob();
    ASSERT_EQ(Join(job), 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), Names{kMsgPiecesNotDeleted});
    EXPECT_EQ(dir.Names(), (Names{"data2", "data3", "info.set", "src.bin"}));
}

// A read-only set folder (a disc, someone else's share): nothing is tried.
TEST_F(JoinTest, ASetFolderThatCannotBeWrittenJoinsIntoTheOutputFolderAndKeepsEverything) {
    MakeSet();
    TempFolder out;
    files.Arm({FaultOp::kWriteAccess, dir.path(), 1, 0, EROFS});
    notices.defaultAnswer = true;
    JobRequest job = JoinJob();
    job.outputDir = out.path();
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(out / "src.bin"), kJoinData);
    EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), Names{kMsgPiecesNotDeleted});
    EXPECT_EQ(dir.Names(), (Names{"data1", "data2", "data3", "info.set"}));
    EXPECT_EQ(out.Names(), Names{"src.bin"});
}

TEST_F(JoinTest, EmptyLastPieceIsJoinedAndDeleted) {
    WriteBytes(dir / "data1", "abc");
    WriteBytes(dir / "data2", "");
    WriteBytes(dir / "info.set", "f no 1 1 1");
    notices.defaultAnswer = true;
    JobRequest job = JoinJob();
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
        JobRequest job = JoinJob();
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
    JobRequest job = JoinJob();
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(dir / "my file.txt"), "12");

    TempFolder other;
    WriteBytes(other / "data1", "34");
    WriteBytes(other / "info.set", "data_lha.lzh no 1 1 1");
    JobRequest kept = JoinJob();
    kept.workDir = other.path();
    kept.targetName = other / "info.set";
    ASSERT_EQ(Join(kept), 0);
    EXPECT_EQ(ReadBytes(other / "data_lha.lzh"), "34");
    EXPECT_EQ(outcome.joinedName, "data_lha.lzh");
}

TEST_F(JoinTest, SetFileFromJapaneseWindows) {
    WriteBytes(dir / "data1", "sjis");
    WriteBytes(dir / "info.set", "\x83\x65\x83\x58\x83\x67.txt no 1 1 1");
    JobRequest job = JoinJob();
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(dir / "テスト.txt"), "sjis");
}

// Names of 255 bytes make a set text of 517 bytes; it is read whole.
TEST_F(JoinTest, LongestSetTextIsReadWhole) {
    const std::string fileName = std::string(251, 'f') + ".bin";
    const std::string seed(255, 'S');
    WriteBytes(dir / fileName, kJoinData);
    JobRequest split = SplitJob(fileName, 1000);
    split.numberedNames = false;
    split.nameSeed = seed;
    split.noPassword = false;
    split.keyText = "k";
    ASSERT_EQ(Split(split), 0);
    EXPECT_EQ(ReadBytes(dir / "info.set").size(), 517u);
    ASSERT_EQ(std::rename((dir / fileName).c_str(), (dir / "original").c_str()), 0);
    JobRequest join = JoinJob("k");
    ASSERT_EQ(Join(join), 0);
    EXPECT_EQ(ReadBytes(dir / fileName), kJoinData);
}

// Every name of a scrambled cycle present, all of one size: the walk stops
// where the names would come round again instead of going on for ever, and
// a set that never ends short is not whole.
TEST_F(JoinTest, CyclicScrambledSetEnds) {
    std::string name = "a";
    for (int n = 0; n < 29; ++n) {
        WriteBytes(dir / name, name);
        NextScrambledName(name);
    }
    EXPECT_EQ(name, "a");
    WriteBytes(dir / "info.set", "out a 0 1 1");
    JobRequest job = JoinJob();
    EXPECT_EQ(Join(job), 1);
    EXPECT_EQ(Errors(), std::vector<std::string>{kMsgCannotOpen});
    EXPECT_FALSE(real.Stat(dir / "out").exists());
}

// A scrambled set with many names missing in the middle is not complete
// either; the join fails before it creates or deletes anything.
TEST_F(JoinTest, ScrambledSetWithALongGapFails) {
    std::string name = "a";
    for (int n = 0; n < 20; ++n) {
        if (n < 2 || n == 19) WriteBytes(dir / name, name);
        NextScrambledName(name);
    }
    WriteBytes(dir / "info.set", "out a 0 1 1");
    const Names before = dir.Names();
    notices.defaultAnswer = true;
    JobRequest job = JoinJob();
    EXPECT_EQ(Join(job), 1);
    EXPECT_EQ(Errors(), Names{kMsgCannotOpen});
    EXPECT_EQ(dir.Names(), before);
}

// A set named relative to the current folder: its gaps are found all the
// same.
TEST_F(JoinTest, GapInASetOfTheCurrentFolder) {
    MakeSet();
    std::remove((dir / "data2").c_str());
    std::rename((dir / "data3").c_str(), (dir / "data30").c_str());
    std::string back(4096, '\0');
    ASSERT_NE(::getcwd(back.data(), back.size()), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    JobRequest job = JoinJob();
    job.workDir = kCurrentFolder;
    job.targetName = "info.set";
    const int result = Join(job);
    ASSERT_EQ(::chdir(back.c_str()), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dir.Names(), (Names{"data1", "data30", "info.set"}));
}

TEST_F(JoinTest, KeysAsTheSettingsSay) {
    WriteBytes(dir / "src.bin", kJoinData);
    JobRequest split = SplitJob("src.bin", 1000);
    split.noPassword = false;
    split.keyText = "right";
    ASSERT_EQ(Split(split), 0);
    ASSERT_EQ(std::rename((dir / "src.bin").c_str(), (dir / "original").c_str()), 0);

    // A wrong password is found by the checksum file's password check
    // before anything is written.
    JobRequest wrong = JoinJob("wrong");
    ASSERT_EQ(Join(wrong), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "src.bin"));

    // The settings key in force wins over what was typed.
    settings.keyEnabled = Switch::kOn;
    settings.settingsKey = "right";
    JobRequest typed = JoinJob("anything");
    ASSERT_EQ(Join(typed), 0);
    EXPECT_EQ(ReadBytes(dir / "src.bin"), kJoinData);
}

TEST_F(JoinTest, MissingFallbackKeyFailsOnlyForEncryptedSets) {
    fallbackKey = {"", "cleavix.conf: fallbackKey がありません。"};
    WriteBytes(dir / "data1", "x");
    WriteBytes(dir / "info.set", "f no 1 0 1");
    JobRequest job = JoinJob("");
    EXPECT_EQ(Join(job), 1);
    EXPECT_EQ(Errors(), Names{std::string(kMsgNoFallbackKey) + "\n" + fallbackKey.problem});
    EXPECT_FALSE(FileExists(dir / "f"));
    WriteBytes(dir / "info.set", "f no 1 1 1");
    job = JoinJob("");
    EXPECT_EQ(Join(job), 0);
}

}  // namespace
}  // namespace cleavix
