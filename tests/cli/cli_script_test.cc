// --script: auto.sh beside the pieces joins them with cat under any POSIX
// shell, and nothing in a name reaches the shell as code.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShells[] = {"dash", "busybox sh"};

class CliScriptTest : public CliRunTest {
  protected:
    void SetUp() override { WriteCliSettings(scratch_.path(), kDirectSplitSettings); }
    // Runs the script with `shell` from another folder, as a receiver
    // would; the exit status.
    int RunScript(const std::string& shell, std::string* out) {
        return RunIn(scratch_.path(), shell + " " + (job_ / "auto.sh"), out);
    }
};

// Names that would run a command, end a quote or pass for an option if
// they reached the shell as anything but a word.
TEST_F(CliScriptTest, JoinsUnderEveryShellWhateverTheNames) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"plain.bin", {}},
        {"it's; touch injected; '.bin", {}},
        {"$(touch injected)`touch injected`", {}},
        {"-n \\ \"x\" $HOME *", {}},
        {"line\nfeed", {}},
        {"scrambled.bin", {"--scramble", "x;$(touch injected)"}},
        {"scrambled2.bin", {"--scramble", "q`touch injected`"}},
        {"many.bin", {"--size", "10B"}},  // 250 pieces, over one cat line
    };
    for (const std::string shell : kShells) {
        for (const Case& c : cases) {
            for (const std::string& name : job_.Names()) fs::remove(job_ / name);
            const std::string data = PatternBytes(2500);
            WriteBytes(job_ / c.name, data);
            std::vector<std::string> split{"split", "-q", "--script", "--size", "1"};
            split.insert(split.end(), c.options.begin(), c.options.end());
            split.push_back(job_ / c.name);
            const CliRun made = Run(split);
            ASSERT_EQ(made.exitCode, 0) << c.name << ": " << made.err;
            EXPECT_EQ(fs::status(job_ / "auto.sh").permissions() & fs::perms::owner_exec,
                      fs::perms::owner_exec);
            fs::remove(job_ / c.name);
            std::string out;
            EXPECT_EQ(RunScript(shell, &out), 0) << shell << " " << c.name << ": " << out;
            EXPECT_EQ(ReadBytes(job_ / c.name), data) << shell << " " << c.name;
            EXPECT_FALSE(fs::exists(job_ / "injected") || fs::exists(scratch_ / "injected"))
                << shell << " " << c.name;
        }
    }
}

// A damaged piece stops the script before it writes; a file of the
// target's name is never touched.
TEST_F(CliScriptTest, ChecksFirstAndOverwritesNothing) {
    WriteBytes(job_ / "f", PatternBytes(2500));
    ASSERT_EQ(Run({"split", "-q", "--script", "--size", "1", job_ / "f"}).exitCode, 0);
    for (const std::string shell : kShells) {
        std::string out;
        EXPECT_EQ(RunScript(shell, &out), 1) << out;  // f is there
        EXPECT_EQ(ReadBytes(job_ / "f"), PatternBytes(2500));
        fs::remove(job_ / "f");
        std::string piece = ReadBytes(job_ / "data2");
        piece[3] ^= 1;
        WriteBytes(job_ / "data2", piece);
        EXPECT_EQ(RunScript(shell, &out), 1) << out;
        EXPECT_FALSE(fs::exists(job_ / "f"));
        piece[3] ^= 1;
        WriteBytes(job_ / "data2", piece);
        // Without the checksum file the pieces are joined unchecked.
        const std::string sums = ReadBytes(job_ / "info.sha256");
        fs::remove(job_ / "info.sha256");
        EXPECT_EQ(RunScript(shell, &out), 0) << out;
        EXPECT_EQ(ReadBytes(job_ / "f"), PatternBytes(2500));
        WriteBytes(job_ / "info.sha256", sums);
    }
}

TEST_F(CliScriptTest, RefusedWhereCatCannotJoinOrAScriptIsThere) {
    WriteBytes(job_ / "f", PatternBytes(100));
    WriteBytes(scratch_ / "pw", "pw\n");
    // The keystream, asked for or taken by an empty password.
    EXPECT_EQ(Run({"split", "--script", "-s", "1", "--cipher", "keystream", "--password-file",
                   scratch_ / "pw", job_ / "f"})
                  .exitCode,
              2);
    EXPECT_EQ(
        Run({"split", "--script", "-s", "1", "--password-file", "/dev/null", job_ / "f"}).exitCode,
        2);
    EXPECT_EQ(Run({"split", "--script", "-s", "1", "--floppy", job_ / "f"}).exitCode, 2);
    WriteBytes(job_ / "auto.sh", "mine");
    const CliRun run = Run({"split", "--script", "-s", "1", job_ / "f"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(ReadBytes(job_ / "auto.sh"), "mine");
    EXPECT_EQ(job_.Names(), (std::vector<std::string>{"auto.sh", "f"}));
}

}  // namespace
}  // namespace cleavix::cli
