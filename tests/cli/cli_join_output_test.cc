// cleavix-cli join beyond the set's own folder: into another folder, from a
// read-only one, into standard output, from several media, sets of other
// splitters, and a join interrupted by the user.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "tests/cli/piped_cli.h"
#include "tests/cli/pty_session.h"
#include "tests/cli/run_cli.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

using Names = std::vector<std::string>;

const std::string kData = PatternBytes(2500, 9);

class CliJoinOutputTest : public CliRunTest {
  public:
    void SetUp() override { WriteCliSettings(scratch_.path(), kDirectSplitSettings); }
    // f cut into data1, data2 (1000 bytes each) and data3 (500), with the
    // set and checksum files; f itself is gone.
    void SplitF(const std::string& password = {}) {
        WriteBytes(job_ / "f", kData);
        std::vector<std::string> args{"split", "--size", "1"};
        if (!password.empty())
            args.insert(args.end(), {"--cipher", "keystream", "--password-file", "-"});
        args.push_back(job_ / "f");
        ASSERT_EQ(Run(args, password + "\n").exitCode, 0);
        std::remove((job_ / "f").c_str());
    }
    TempFolder out_;
};

TEST_F(CliJoinOutputTest, AReadOnlySetFolderJoinsIntoTheOutputFolderAndKeepsItsPieces) {
    SplitF();
    const Names set = job_.Names();
    ReadOnlyFolder readOnly(job_.path());
    if (!readOnly.holds()) GTEST_SKIP() << "the set folder cannot be made read-only here";
    // Beside the set: refused by the disc itself, and nothing is lost.
    CliRun beside = Run({"join", "--keep", job_ / "info.set"});
    EXPECT_EQ(beside.exitCode, 1);
    EXPECT_NE(beside.err.find(kMsgCannotCreate), std::string::npos) << beside.err;

    const CliRun run = Run({"join", "--delete", "--output-dir", out_.path(), job_ / "info.set"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(out_ / "f"), kData);
    EXPECT_NE(run.err.find("分割ファイルを削除できませんでした。"), std::string::npos) << run.err;
    EXPECT_EQ(job_.Names(), set);
}

// A set with recovery volumes on a read-only disc, a piece lost and
// another damaged: par2 rebuilds them in the output folder, and the disc
// keeps every byte.
TEST_F(CliJoinOutputTest, AReadOnlySetIsRebuiltInTheOutputFolder) {
    std::string out;
    if (RunIn(job_.path(), "command -v par2", &out) != 0) GTEST_SKIP() << "par2 is not installed";
    WriteBytes(job_ / "f", kData);
    ASSERT_EQ(Run({"split", "--size", "1", "--recovery", "2", job_ / "f"}).exitCode, 0);
    std::remove((job_ / "f").c_str());
    std::remove((job_ / "data1").c_str());
    std::string second = ReadBytes(job_ / "data2");
    second[10] ^= 0x20;
    WriteBytes(job_ / "data2", second);
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& name : job_.Names()) before.emplace_back(name, ReadBytes(job_ / name));
    ReadOnlyFolder readOnly(job_.path());
    if (!readOnly.holds()) GTEST_SKIP() << "the set folder cannot be made read-only here";

    const CliRun run = Run({"join", "--delete", "--output-dir", out_.path(), job_ / "info.set"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(RebuiltMessage({"data1", "data2"})), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(out_ / "f"), kData);
    EXPECT_EQ(out_.Names(), Names{"f"});
    std::vector<std::pair<std::string, std::string>> after;
    for (const std::string& name : job_.Names()) after.emplace_back(name, ReadBytes(job_ / name));
    EXPECT_EQ(after, before);
}

// An archived set unpacks where it was joined, and the archive goes.
TEST_F(CliJoinOutputTest, AnArchivedSetUnpacksIntoTheOutputFolder) {
    WriteBytes(job_ / "a.txt", "first file");
    WriteBytes(job_ / "b.txt", kData);
    ASSERT_EQ(Run({"split", "--size", "1", job_ / "a.txt", job_ / "b.txt"}).exitCode, 0);
    std::remove((job_ / "a.txt").c_str());
    std::remove((job_ / "b.txt").c_str());
    const Names set = job_.Names();
    const CliRun run = Run({"join", "--keep", "--output-dir", out_.path(), job_ / "info.set"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(out_.Names(), (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadBytes(out_ / "b.txt"), kData);
    EXPECT_EQ(job_.Names(), set);
}

TEST_F(CliJoinOutputTest, StandardOutputCarriesPlainAndEncryptedSetsAndDeletesNothing) {
    for (const std::string password : {"", "pw"}) {
        SplitF(password);
        const Names set = job_.Names();
        std::vector<std::string> args{"join", "--stdout"};
        if (!password.empty()) args.insert(args.end(), {"--password-file", "-"});
        args.push_back(job_ / "info.set");
        const CliRun run = Run(args, password + "\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, kData) << password;
        EXPECT_EQ(job_.Names(), set);
        for (const std::string& name : set) std::remove((job_ / name).c_str());
    }
    EXPECT_EQ(Run({"join", "--stdout", "--delete", job_ / "info.set"}).exitCode, 2);
    EXPECT_EQ(Run({"join", "--stdout", "--output-dir", out_.path(), job_ / "info.set"}).exitCode,
              2);
}

TEST_F(CliJoinOutputTest, ADamagedPieceStopsTheStreamAndVerifyFirstSendsNothing) {
    SplitF("pw");
    std::string second = ReadBytes(job_ / "data2");
    second[500] ^= 0x20;
    WriteBytes(job_ / "data2", second);
    const CliRun run = Run({"join", "--stdout", "--password-file", "-", job_ / "info.set"}, "pw\n");
    EXPECT_EQ(run.exitCode, 4);  // damaged, and no volumes
    // Found once it is hashed, which the copy does not wait for.
    ASSERT_GE(run.out.size(), 1000u);
    EXPECT_EQ(run.out.substr(0, 1000), kData.substr(0, 1000));
    EXPECT_NE(run.err.find(DamagedPieceMessage("data2")), std::string::npos) << run.err;

    const CliRun first = Run(
        {"join", "--stdout", "--verify-first", "--password-file", "-", job_ / "info.set"}, "pw\n");
    EXPECT_EQ(first.exitCode, 4);  // damaged, and no volumes
    EXPECT_EQ(first.out, "");
    EXPECT_NE(first.err.find("data2: does not match its checksum"), std::string::npos) << first.err;
}

struct StreamStop {
    const char* name;
    int signal;
    std::vector<std::string> splitOptions;  // "PW": the password file, for both jobs
};

class CliJoinStreamStopTest : public CliJoinOutputTest,
                              public ::testing::WithParamInterface<StreamStop> {};

// Into a pipe whose reader has stopped reading: the join waits for room
// there, and a signal still stops it. Large pieces, so that the pipe
// (1 MiB at most, as the tool asks) fills within the first.
TEST_P(CliJoinStreamStopTest, AJoinWaitingOnAFullPipeStopsAtTheSignal) {
    const StreamStop& c = GetParam();
    WriteBytes(scratch_ / "pw", "stream word\n");
    WriteBytes(job_ / "f", PatternBytes(6'000'000, 5));
    std::vector<std::string> split{"split", "--quiet", "--size", "2MB"};
    std::vector<std::string> join{"join", "--stdout"};
    for (const std::string& option : c.splitOptions) {
        split.push_back(option == "PW" ? scratch_ / "pw" : option);
        if (option == "PW") join.insert(join.end(), {"--password-file", scratch_ / "pw"});
    }
    split.push_back(job_ / "f");
    join.push_back(job_ / "info.set");
    ASSERT_EQ(Run(split).exitCode, 0);
    std::remove((job_ / "f").c_str());
    const Names set = job_.Names();

    PipedCli stream(PipedCli::End::kStandardOutput, join, scratch_.path(), job_.path());
    ASSERT_TRUE(stream.started());
    ASSERT_TRUE(stream.WaitUntilOutputStalls(30)) << stream.err();
    // The description it shares with whoever started it still blocks.
    const int shared = stream.DescriptionFlags(1);
    ASSERT_GE(shared, 0);
    EXPECT_EQ(shared & O_NONBLOCK, 0);
    stream.Signal(c.signal);
    // Generous: the point is that it ends at all.
    EXPECT_EQ(stream.Wait(10), 128 + c.signal) << stream.err();
    // Told as the user's stop, not as a failed write.
    EXPECT_NE(stream.err().find(kMsgJoinInterrupted), std::string::npos) << stream.err();
    EXPECT_EQ(stream.err().find(kMsgWriteError), std::string::npos) << stream.err();
    EXPECT_EQ(job_.Names(), set) << "nothing made, nothing deleted";
}

INSTANTIATE_TEST_SUITE_P(
    , CliJoinStreamStopTest,
    ::testing::Values(
        StreamStop{"TermWhileTheSystemMovesThePieces", SIGTERM, {}},
        StreamStop{"CtrlCEncrypted", SIGINT, {"--cipher", "keystream", "--password-file", "PW"}},
        StreamStop{"HangUpWithoutChecksum", SIGHUP, {"--no-checksum"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliJoinOutputTest, SetsOfOtherSplittersJoinVerifyAndWarnOfAFullLastPiece) {
    WriteBytes(job_ / "v.iso.001", kData.substr(0, 1000));
    WriteBytes(job_ / "v.iso.002", kData.substr(1000, 1000));
    const CliRun verify = Run({"verify", job_ / "v.iso.001"});
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    EXPECT_NE(verify.out.find("v.iso.003: may be missing"), std::string::npos) << verify.out;
    const CliRun run = Run({"join", "--keep", job_ / "v.iso.001"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(job_ / "v.iso"), kData.substr(0, 2000));
    EXPECT_NE(run.err.find(std::string(kMsgMayGoOn) + "\nv.iso.003"), std::string::npos) << run.err;
    EXPECT_EQ(Run({"join", "--password-file", "-", job_ / "v.iso.001"}, "pw\n").exitCode, 2);
}

// The drive shows one medium at a time; the set file is on the last.
class CliFromMediaTest : public CliJoinOutputTest {
  public:
    void SetUp() override {
        CliJoinOutputTest::SetUp();
        SplitF();
        for (const char* name : {"data1", "data2"})
            ASSERT_EQ(std::rename((job_ / name).c_str(), (stock_ / name).c_str()), 0);
    }
    void Insert(const std::string& name) {
        for (const std::string& there : job_.Names())
            if (there.rfind("data", 0) == 0)
                std::rename((job_ / there).c_str(), (stock_ / there).c_str());
        ASSERT_EQ(std::rename((stock_ / name).c_str(), (job_ / name).c_str()), 0);
    }
    std::vector<std::string> Args() {
        return {"join", "--from-media", "--output-dir", out_.path(), job_ / "info.set"};
    }
    TempFolder stock_;
};

TEST_F(CliFromMediaTest, AsksForEachMediumAndJoinsIntoTheOutputFolder) {
    EXPECT_EQ(Run({"join", "--from-media", job_ / "info.set"}).exitCode, 2);
    PtySession join(Args(), scratch_.path());
    ASSERT_TRUE(join.started());
    for (const char* name : {"data1", "data2", "data3"}) {
        ASSERT_TRUE(join.WaitFor(name)) << join.screen();
        ASSERT_TRUE(join.WaitFor("Enter")) << join.screen();
        Insert(name);
        join.Type("\n");
    }
    EXPECT_EQ(join.Finish(), 0) << join.screen();
    EXPECT_EQ(ReadBytes(out_ / "f"), kData);
}

TEST_F(CliFromMediaTest, WithNobodyToAnswerItStopsAndLeavesNothing) {
    const CliRun run = Run(Args());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(kMsgPieceNotInDrive), std::string::npos) << run.err;
    EXPECT_TRUE(out_.Names().empty());
}

// Ctrl-C at the prompt for the second medium: the first piece's bytes are
// in the joined file, which goes; every piece stays.
TEST_F(CliFromMediaTest, AnInterruptedJoinRemovesItsPartialFileAndKeepsEveryPiece) {
    PtySession join(Args(), scratch_.path());
    ASSERT_TRUE(join.WaitFor("data1")) << join.screen();
    ASSERT_TRUE(join.WaitFor("Enter")) << join.screen();
    Insert("data1");
    join.Type("\n");
    ASSERT_TRUE(join.WaitFor("data2")) << join.screen();
    ASSERT_TRUE(join.WaitFor("Enter")) << join.screen();
    join.Type("\x03");
    EXPECT_EQ(join.Finish(), 128 + SIGINT) << join.screen();
    EXPECT_NE(join.screen().find("結合処理を中断しました。"), std::string::npos) << join.screen();
    EXPECT_TRUE(out_.Names().empty());
    EXPECT_EQ(stock_.Names().size() + job_.Names().size(), 5u);
}

}  // namespace
}  // namespace cleavix::cli
