// Splits and joins through the built cleavix-cli, as a script would: no
// terminal on any stream, answers from options or the safe defaults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/password_input.h"
#include "cli/terminal_notices.h"
#include "engine/messages.h"
#include "engine/piece_sequence.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

class CliJobTest : public CliRunTest {
  protected:
    void SetUp() override { WriteCliSettings(scratch_.path(), kDirectSplitSettings); }
    // "PW" in an argument stands for the test's password file.
    void PutPasswordPath(std::string& arg) {
        if (const auto at = arg.find("PW"); at != std::string::npos)
            arg.replace(at, 2, scratch_ / "pw");
    }
    // Moves the source aside, since the join creates it anew.
    std::string SetAside(const std::string& name) {
        const std::string bytes = ReadBytes(job_ / name);
        std::remove((job_ / name).c_str());
        return bytes;
    }
};

struct RoundTrip {
    friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<std::string> splitOptions;
    std::vector<std::string> joinOptions;
    std::string stdinText;  // for both runs
    std::vector<std::string> pieces;
};

class CliRoundTripTest : public CliJobTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(CliRoundTripTest, SplitThenJoinGivesTheFileBack) {
    const RoundTrip& c = GetParam();
    WriteBytes(scratch_ / "pw", "pass word\n");
    const std::string original = PatternBytes(2500);
    WriteBytes(job_ / "my file.bin", original);

    std::vector<std::string> split{"split", "--size", "1"};
    split.insert(split.end(), c.splitOptions.begin(), c.splitOptions.end());
    for (std::string& a : split) PutPasswordPath(a);
    split.push_back(job_ / "my file.bin");
    const CliRun s = Run(split, c.stdinText);
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_NE(s.err.find(kMsgSplitStart), std::string::npos) << s.err;
    EXPECT_NE(s.err.find(kMsgSplitDone), std::string::npos) << s.err;

    std::vector<std::string> expected = c.pieces;
    if (expected.empty()) {  // scrambled: the names the engine derives from the seed
        PieceSequence names = PieceSequence::Scrambled("abc");
        for (int i = 0; i < 3; ++i, names.Advance()) expected.push_back(names.name());
    }
    const std::string firstPiece = expected.front();
    expected.push_back("info.set");
    expected.push_back("info.sha256");
    expected.push_back("my file.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(job_.Names(), expected);
    const bool encrypted = !c.joinOptions.empty();
    EXPECT_EQ(ReadBytes(job_ / firstPiece) == original.substr(0, 1000), !encrypted);
    SetAside("my file.bin");

    std::vector<std::string> join{"join"};
    join.insert(join.end(), c.joinOptions.begin(), c.joinOptions.end());
    for (std::string& a : join) PutPasswordPath(a);
    join.push_back(job_ / "info.set");
    const CliRun j = Run(join, c.stdinText);
    ASSERT_EQ(j.exitCode, 0) << j.err;
    EXPECT_NE(j.err.find(kMsgJoinDone), std::string::npos) << j.err;
    EXPECT_EQ(ReadBytes(job_ / "my file.bin"), original);
    // No terminal and no answer: the pieces and the set file stay.
    EXPECT_EQ(job_.Names(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliRoundTripTest,
    ::testing::Values(RoundTrip{"Plain", {}, {}, "", {"data1", "data2", "data3"}},
                      RoundTrip{"Encrypted",
                                {"--cipher", "keystream", "--password-file", "PW"},
                                {"--password-file", "PW"},
                                "",
                                {"data1", "data2", "data3"}},
                      RoundTrip{"EncryptedFromStdin",
                                {"--cipher", "keystream", "--password-file", "-"},
                                {"--password-file", "-"},
                                "秘密\r\n",
                                {"data1", "data2", "data3"}},
                      RoundTrip{"Age",
                                {"--work-factor", "10", "--password-file", "PW"},
                                {"--password-file", "PW"},
                                "",
                                {"data1", "data2", "data3"}},
                      RoundTrip{"ScrambledEncrypted",
                                {"--scramble", "abc", "--cipher=keystream", "--password-file=PW"},
                                {"--password-file=PW"},
                                "",
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliJobTest, AnswerOptionsMakeTheBatchAndDeleteThePieces) {
    const std::string original = PatternBytes(2000);
    WriteBytes(job_ / "a b.txt", original);
    const CliRun s = Run({"split", "--quiet", "--batch", "--size", "1", job_ / "a b.txt"});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(s.err, "");  // --quiet: no guide notices
    EXPECT_EQ(job_.Names(), (std::vector<std::string>{"a b.txt", "auto.bat", "data1", "data2",
                                                      "data3", "info.sha256"}));
    // An exact multiple of the piece size ends with an empty piece, named too.
    EXPECT_EQ(ReadBytes(job_ / "auto.bat"), "copy /b data1+data2+data3 a_b.txt");

    std::remove((job_ / "auto.bat").c_str());
    WriteBytes(job_ / "info.set", "a_b.txt no 1 1 0");
    SetAside("a b.txt");
    const CliRun j = Run({"join", "--delete", job_ / "info.set"});
    ASSERT_EQ(j.exitCode, 0) << j.err;
    // The checksum file goes with the pieces it describes.
    EXPECT_EQ(job_.Names(), (std::vector<std::string>{"a b.txt"}));
    EXPECT_EQ(ReadBytes(job_ / "a b.txt"), original);
}

// For a receiver that wants the set file and the pieces alone: exactly
// the files of a split without the checksum file, plain or encrypted.
TEST_F(CliJobTest, NoChecksumWritesOnlyThePiecesAndTheSetFile) {
    WriteBytes(scratch_ / "pw", "pass word\n");
    for (const bool encrypted : {false, true}) {
        TempFolder folder;
        WriteBytes(folder / "f", PatternBytes(2500));
        std::vector<std::string> split{"split", "--no-checksum", "--size", "1"};
        if (encrypted)
            split.insert(split.end(),
                         {"--cipher", "keystream", "--password-file", scratch_ / "pw"});
        split.push_back(folder / "f");
        const CliRun s = Run(split);
        ASSERT_EQ(s.exitCode, 0) << s.err;
        EXPECT_EQ(folder.Names(),
                  (std::vector<std::string>{"data1", "data2", "data3", "f", "info.set"}))
            << encrypted;
    }
}

TEST_F(CliJobTest, FailedJobsExitOneWithTheProgramsMessages) {
    // A source that is missing: the status line, the message, the detail,
    // the split's failure.
    const struct {
        std::string source;
        std::string reason;
    } sources[] = {{job_ / "missing.bin", "No such file or directory"}};
    for (const auto& c : sources) {
        const CliRun run = Run({"split", "--size", "1", c.source});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind("分割処理中・・・\nファイルが開けません。\ncleavix-cli: ", 0), 0u)
            << run.err;
        EXPECT_NE(run.err.find(": " + c.reason +
                               "\n分割処理中にエラーが起きました。\n再度やり直し"
                               "てください。\n"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(job_.Names().empty());
    }
    CliRun run;

    // The joined file exists already: nothing is touched.
    WriteBytes(job_ / "f", "old");
    WriteBytes(job_ / "data1", "new");
    WriteBytes(job_ / "info.set", "f no 1 1 1");
    run = Run({"join", "--delete", job_ / "info.set"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ファイルがオープンできません。"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("結合処理中にエラーが起きました。"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(job_ / "f"), "old");
    EXPECT_EQ(job_.Names(), (std::vector<std::string>{"data1", "f", "info.set"}));
}

// An encrypted set joined with a wrong password, or with none at all, is
// refused before anything is written, each with its own reason.
TEST_F(CliJobTest, WrongOrMissingPasswordIsRefusedBeforeAnythingIsWritten) {
    const std::string original = PatternBytes(700, 3);
    WriteBytes(job_ / "f", original);
    ASSERT_EQ(
        Run({"split", "--size", "1", "--cipher", "keystream", "--password-file", "-", job_ / "f"},
            "right\n")
            .exitCode,
        0);
    SetAside("f");
    const struct {
        const char* what;
        std::vector<std::string> options;
        LanguageVariables language;
        int exitCode;
        std::string said, notSaid;
        std::string hint = {};  // how to give the password, told last
    } cases[] = {
        {"a wrong password",
         {"--password-file", "-"},
         kJapaneseRun,
         1,
         "パスワードが違います。",
         ""},
        {"no password",
         {},
         kJapaneseRun,
         1,
         std::string(kMsgPasswordNeeded) + "\n",
         "パスワードが違います。",
         kPasswordHint},
        {"no password, in English",
         {},
         {"CLEAVIX_LANG=en"},
         1,
         "These pieces are encrypted with a password.\n",
         "wrong",
         "Give it with --password-file F or --ask-password."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"join"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(job_ / "info.set");
        const CliRun j = Run(args, "wrong\n", c.language);
        EXPECT_EQ(j.exitCode, c.exitCode) << c.what << ": " << j.err;
        EXPECT_NE(j.err.find(c.said), std::string::npos) << c.what << ": " << j.err;
        if (!c.notSaid.empty()) {
            EXPECT_EQ(j.err.find(c.notSaid), std::string::npos) << c.what << ": " << j.err;
        }
        if (!c.hint.empty()) {
            EXPECT_NE(j.err.find(c.hint), std::string::npos) << c.what << ": " << j.err;
        }
        EXPECT_EQ(job_.Names(), (std::vector<std::string>{"data1", "info.set", "info.sha256"}))
            << c.what;
    }

    // The settings key in force is the password: nothing is missing.
    WriteCliSettings(scratch_.path(), "0desu 0desu 1desu 0desu right /media/floppy/");
    const CliRun j = Run({"join", "--keep", job_ / "info.set"});
    EXPECT_EQ(j.exitCode, 0) << j.err;
    EXPECT_EQ(ReadBytes(job_ / "f"), original);

    // A set split with an empty password is the installation key's, and
    // joins without one.
    WriteCliSettings(scratch_.path(), kDirectSplitSettings);
    for (const std::string& name : job_.Names()) std::remove((job_ / name).c_str());
    WriteBytes(job_ / "f", original);
    ASSERT_EQ(Run({"split", "--size", "1", "--password-file", "/dev/null", job_ / "f"}).exitCode, 0)
        << "an empty password";
    SetAside("f");
    const CliRun fallback = Run({"join", "--keep", job_ / "info.set"});
    EXPECT_EQ(fallback.exitCode, 0) << fallback.err;
    EXPECT_EQ(ReadBytes(job_ / "f"), original);
}

TEST_F(CliJobTest, FloppySplitWaitsForALinePerDisk) {
    TempFolder floppy;
    WriteCliSettings(scratch_.path(), "0desu 0desu 1desu 1desu nothing " + floppy.path());
    WriteBytes(job_ / "f", PatternBytes(2500));

    // Pieces above a floppy's size with nobody to ask: the question's safe
    // answer stops the job, which says why.
    CliRun run = Run({"split", "--media", "cdr700", "--floppy", job_ / "f"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, std::string(kFloppySizeWithoutTerminal) + "\n");
    EXPECT_TRUE(floppy.Names().empty());

    run = Run({"split", "--size", "1", "--floppy", job_ / "f"}, "\n\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(floppy.Names(),
              (std::vector<std::string>{"data1", "data2", "data3", "info.set", "info.sha256"}));
    EXPECT_EQ(job_.Names(), std::vector<std::string>{"f"});
    const std::string prompt = "次のフロッピーディスクを入れてください。";
    const std::size_t first = run.err.find(prompt);
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(prompt, first + 1), std::string::npos) << run.err;
}

// --floppy=DIR: this run's removable folder, whatever the setting says; it
// may hold spaces and needs no final slash.
TEST_F(CliJobTest, FloppyFolderForOneRun) {
    TempFolder elsewhere;
    WriteCliSettings(scratch_.path(), "0desu 0desu 1desu 1desu nothing " + elsewhere.path());
    WriteBytes(job_ / "f", PatternBytes(1500));
    TempFolder media;
    const std::string stick = media / "MY USB";
    std::filesystem::create_directories(stick);

    CliRun run = Run({"split", "--size", "1", "--floppy=" + stick, job_ / "f"}, "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(NamesIn(stick + "/"),
              (std::vector<std::string>{"data1", "data2", "info.set", "info.sha256"}));
    EXPECT_EQ(ReadBytes(stick + "/data1") + ReadBytes(stick + "/data2"), PatternBytes(1500));
    EXPECT_TRUE(elsewhere.Names().empty());

    // A folder that is not there is refused before anything is written.
    run = Run({"split", "--size", "1", "--floppy=" + media / "gone", job_ / "f"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--floppy=DIR names no folder"), std::string::npos) << run.err;
    EXPECT_EQ(job_.Names(), std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace cleavix::cli
