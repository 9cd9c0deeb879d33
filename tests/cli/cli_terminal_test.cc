// cleavix-cli at a terminal: the password prompt without echo and the job's
// question answered by the user.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/pty_session.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

TEST(CliTerminalTest, PromptsWithoutEchoAndAsksTheQuestion) {
    TempFolder job, scratch;
    WriteCliSettings(scratch.path(), kDirectSplitSettings);
    const std::string original = PatternBytes(5000, 7);
    WriteBytes(job / "f.bin", original);
    {
        PtySession split(
            {"split", "--size", "2", "--cipher", "keystream", "--ask-password", job / "f.bin"},
            scratch.path());
        ASSERT_TRUE(split.started());
        ASSERT_TRUE(split.WaitFor("パスワード: ")) << split.screen();
        split.Type("tty secret\n");
        ASSERT_TRUE(split.WaitFor("パスワード（確認）: ")) << split.screen();
        split.Type("tty secret\n");
        EXPECT_EQ(split.Finish(), 0) << split.screen();
        EXPECT_EQ(split.screen().find("tty secret"), std::string::npos) << split.screen();
    }
    std::remove((job / "f.bin").c_str());
    PtySession join({"join", "--ask-password", job / "info.set"}, scratch.path());
    ASSERT_TRUE(join.WaitFor("パスワード: ")) << join.screen();
    join.Type("tty secret\n");
    ASSERT_TRUE(join.WaitFor("[y/N] ")) << join.screen();
    join.Type("y\n");
    EXPECT_EQ(join.Finish(), 0) << join.screen();
    EXPECT_EQ(join.screen().find("tty secret"), std::string::npos) << join.screen();
    EXPECT_EQ(ReadBytes(job / "f.bin"), original);
    // Yes: pieces, checksum file and set file deleted.
    EXPECT_EQ(job.Names(), (std::vector<std::string>{"f.bin"}));
}

TEST(CliTerminalTest, DifferentPasswordsRefuseTheSplit) {
    TempFolder job, scratch;
    WriteCliSettings(scratch.path(), kDirectSplitSettings);
    WriteBytes(job / "f", "data");
    PtySession split({"split", "--size", "1", "--cipher", "keystream", "--ask-password", job / "f"},
                     scratch.path());
    ASSERT_TRUE(split.WaitFor("パスワード: ")) << split.screen();
    split.Type("one\n");
    ASSERT_TRUE(split.WaitFor("パスワード（確認）: ")) << split.screen();
    split.Type("two\n");
    EXPECT_EQ(split.Finish(), 2) << split.screen();
    EXPECT_EQ(job.Names(), std::vector<std::string>{"f"});
}

TEST(CliTerminalTest, InterruptAtThePromptGivesTheEchoBack) {
    TempFolder job, scratch;
    WriteBytes(job / "f", "data");
    PtySession split({"split", "--size", "1", "--cipher", "keystream", "--ask-password", job / "f"},
                     scratch.path());
    ASSERT_TRUE(split.WaitFor("パスワード: ")) << split.screen();
    EXPECT_FALSE(split.EchoIsOn());
    split.Type("\x03");                               // Ctrl+C
    EXPECT_EQ(split.Finish(), -1) << split.screen();  // ended by the signal
    EXPECT_TRUE(split.EchoIsOn());
    EXPECT_EQ(job.Names(), std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace cleavix::cli
