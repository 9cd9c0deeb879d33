// Splits of standard input and splits into another folder, through the
// built cleavix-cli, joined back by the same program.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/piece_sequence.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

using Names = std::vector<std::string>;

class CliPipeTest : public CliRunTest {
  protected:
    void SetUp() override { WriteCliSettings(scratch_.path(), kDirectSplitSettings); }
    // `command` run by the shell in `folder`, with the program's path for CLI.
    CliRun Shell(const std::string& folder, std::string command) {
        for (std::size_t at; (at = command.find("CLI")) != std::string::npos;)
            command.replace(at, 3, CLEAVIX_CLI_PATH);
        return RunCliAt("/bin/sh", {"-c", "cd '" + folder + "' && " + command}, scratch_.path(), "",
                        60);
    }
};

struct PipeCase {
    const char* name;
    std::string options;  // for the split; a password file for both
    Names pieces;         // empty: the names the seed "abc" gives
    // Pieces longer than the copy's blocks in flight are hashed otherwise.
    std::int64_t pieceBytes = 1'000'000;
};

class CliPipeRoundTripTest : public CliPipeTest, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(CliPipeRoundTripTest, PipedDataJoinBackUnderTheirName) {
    const PipeCase& c = GetParam();
    WriteBytes(scratch_ / "pw", "pipe word\n");
    const std::string original = PatternBytes(c.pieceBytes * 26 / 10, 9);
    WriteBytes(scratch_ / "src", original);
    std::string options = c.options;
    if (const auto at = options.find("PW"); at != std::string::npos)
        options.replace(at, 2, scratch_ / "pw");
    // Through a real pipe, whose size nothing can tell in advance.
    const CliRun s = Shell(job_.path(), "cat '" + scratch_ / "src" + "' | CLI split --size " +
                                            std::to_string(c.pieceBytes) + "B " + options +
                                            " --name 'photos.tar' -");
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_NE(s.err.find(kMsgSplitDone), std::string::npos) << s.err;
    Names expected = c.pieces;
    if (expected.empty()) {
        PieceSequence names = PieceSequence::Scrambled("abc");
        for (int i = 0; i < 3; ++i, names.Advance()) expected.push_back(names.name());
    }
    expected.push_back("info.set");
    if (c.options.find("--no-checksum") == std::string::npos) expected.push_back("info.sha256");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(job_.Names(), expected) << "no archive step for a pipe";

    const bool encrypted = c.options.find("PW") != std::string::npos;
    std::vector<std::string> join{"join"};
    if (encrypted) join.insert(join.end(), {"--password-file", scratch_ / "pw"});
    join.push_back(job_ / "info.set");
    const CliRun j = Run(join);
    ASSERT_EQ(j.exitCode, 0) << j.err;
    EXPECT_EQ(ReadBytes(job_ / "photos.tar"), original);
}

INSTANTIATE_TEST_SUITE_P(
    , CliPipeRoundTripTest,
    ::testing::Values(
        PipeCase{"Plain", "", {"data1", "data2", "data3"}},
        PipeCase{"PlainWithoutChecksum", "--no-checksum", {"data1", "data2", "data3"}},
        PipeCase{"Encrypted", "--cipher keystream --password-file PW", {"data1", "data2", "data3"}},
        PipeCase{"EncryptedScrambled", "--cipher keystream --password-file PW --scramble abc", {}},
        PipeCase{"Age", "--password-file PW --work-factor 10", {"data1", "data2", "data3"}},
        PipeCase{"AgeScrambled", "--password-file PW --work-factor 10 --scramble abc", {}},
        PipeCase{"PlainLargePieces", "", {"data1", "data2", "data3"}, 5'000'000},
        PipeCase{"EncryptedLargePieces",
                 "--cipher keystream --password-file PW",
                 {"data1", "data2", "data3"},
                 5'000'000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliPipeTest, PipeOfAnExactMultipleEndsWithAnEmptyPiece) {
    WriteBytes(scratch_ / "src", PatternBytes(2000));
    const CliRun s =
        Shell(job_.path(), "cat '" + scratch_ / "src" + "' | CLI split --size 1 --name n -");
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(job_.Names(), (Names{"data1", "data2", "data3", "info.set", "info.sha256"}));
    EXPECT_EQ(ReadBytes(job_ / "data3"), "");
}

TEST_F(CliPipeTest, PipeRefusesANameThatIsTakenBeforeWritingIntoIt) {
    // data2 is met only once data1 is full: it stays the user's.
    WriteBytes(job_ / "data2", "mine");
    WriteBytes(scratch_ / "src", PatternBytes(2500));
    const CliRun s =
        Shell(job_.path(), "cat '" + scratch_ / "src" + "' | CLI split --size 1 --name n -");
    EXPECT_EQ(s.exitCode, 1) << s.err;
    EXPECT_NE(s.err.find(std::string(kMsgCannotCreate) + "\ncleavix-cli: data2: File exists"),
              std::string::npos)
        << s.err;
    EXPECT_EQ(ReadBytes(job_ / "data2"), "mine");
    EXPECT_FALSE(FileExists(job_ / "info.set"));
}

TEST_F(CliPipeTest, OutputFolderTakesPiecesSetAndChecksumFiles) {
    TempFolder out;
    WriteBytes(job_ / "f.bin", PatternBytes(2500));
    const CliRun s = Run({"split", "--size", "1", "--output-dir", out.path(), job_ / "f.bin"});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(job_.Names(), Names{"f.bin"});
    EXPECT_EQ(out.Names(), (Names{"data1", "data2", "data3", "info.set", "info.sha256"}));
    std::remove((job_ / "f.bin").c_str());
    const CliRun j = Run({"join", out / "info.set"});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    EXPECT_EQ(ReadBytes(out / "f.bin"), PatternBytes(2500));
}

TEST_F(CliPipeTest, OutputFolderTakesTheArchivedSplitOfSeveralFiles) {
    TempFolder out;
    WriteBytes(job_ / "a.txt", PatternBytes(3000, 1));
    WriteBytes(job_ / "b.txt", PatternBytes(3000, 2));
    const CliRun s =
        Run({"split", "--size", "2", "--output-dir", out.path(), job_ / "a.txt", job_ / "b.txt"});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(job_.Names(), (Names{"a.txt", "b.txt"}));
    ASSERT_TRUE(FileExists(out / "info.set"));
    const CliRun j = Run({"join", "--delete", out / "info.set"});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    EXPECT_EQ(out.Names(), (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadBytes(out / "b.txt"), PatternBytes(3000, 2));
}

// A source on a medium that cannot be written: only another folder can take
// its pieces. Permission bits do not stop root, so the medium is mounted
// read-only.
TEST_F(CliPipeTest, ReadOnlySourceFolderSplitsIntoAnOutputFolder) {
    const std::string ro = job_ / "ro";
    ASSERT_EQ(::mkdir(ro.c_str(), 0755), 0);
    if (::mount("tmpfs", ro.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    WriteBytes(ro + "/f.bin", PatternBytes(2500));
    const bool remounted =
        ::mount("tmpfs", ro.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0;
    TempFolder out;
    CliRun beside, elsewhere;
    if (remounted) {
        beside = Run({"split", "--size", "1", ro + "/f.bin"});
        elsewhere = Run({"split", "--size", "1", "--output-dir", out.path(), ro + "/f.bin"});
    }
    ::umount2(ro.c_str(), MNT_DETACH);
    ASSERT_TRUE(remounted) << std::strerror(errno);
    EXPECT_EQ(beside.exitCode, 1);
    EXPECT_NE(beside.err.find("data1: Read-only file system"), std::string::npos) << beside.err;
    ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    EXPECT_EQ(out.Names(), (Names{"data1", "data2", "data3", "info.set", "info.sha256"}));
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class CliPipeUsageTest : public CliPipeTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliPipeUsageTest, RefusedWithExitTwo) {
    const UsageCase& c = GetParam();
    std::vector<std::string> args{"split", "--size", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun r = Run(args, "data");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(job_.Names(), Names{});
}

INSTANTIATE_TEST_SUITE_P(
    , CliPipeUsageTest,
    ::testing::Values(
        UsageCase{"NoName", {"-"}, "a split of standard input (-) needs --name NAME"},
        UsageCase{"NameWithoutPipe", {"--name", "x", "f"}, "--name applies only to a split"},
        UsageCase{"NameWithSlash", {"--name", "a/b", "-"}, "--name takes a file name"},
        UsageCase{"PipeWithFiles", {"--name", "x", "-", "f"}, "is split alone"},
        UsageCase{"PipeToFloppy", {"--floppy", "--name", "x", "-"}, "--floppy cannot take"},
        UsageCase{"PipeCompressed", {"--compress", "--name", "x", "-"}, "--compress does not"},
        UsageCase{"PasswordFromThePipe",
                  {"--password-file", "-", "--name", "x", "-"},
                  "standard input holds the data"},
        UsageCase{"OutputDirAndFloppy", {"--floppy", "--output-dir", "/tmp", "f"}, "conflicts"},
        UsageCase{"OutputDirMissing",
                  {"--output-dir", "/nonexistent/x", "f"},
                  "--output-dir names no folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cleavix::cli
