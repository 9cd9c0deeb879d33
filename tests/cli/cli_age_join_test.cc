// The tool's join of a set stored as an age file: deciphered with a
// password, kept as the age file with --keep-encrypted, refused with a hint
// without either; and a set made by age itself and cut by split opens.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/run_cli.h"
#include "tests/engine/age_sets.h"
#include "tests/support/shell_command.h"
#include "tests/support/terminal_program.h"

namespace cleavix::cli {
namespace {

class CliAgeJoinTest : public CliRunTest {
  protected:
    void SetUp() override { WriteBytes(scratch_ / "password", std::string(kAgePassword) + "\n"); }
    std::string PasswordFile() const { return scratch_ / "password"; }
};

TEST_F(CliAgeJoinTest, APasswordDeciphersKeepEncryptedKeepsAndNeitherIsRefused) {
    const std::string plain = PatternBytes(150000, 3);
    const SealedStream sealed = SealStream(plain);
    const auto names = LayOutPieces(job_.path(), sealed.bytes, 60000);
    WriteAgeChecksums(job_.path(), names, 60000, static_cast<std::int64_t>(sealed.bytes.size()));

    const CliRun refused = Run({"join", "-q", "-k", job_ / "info.set"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("--keep-encrypted"), std::string::npos) << refused.err;
    EXPECT_EQ(job_.Names().size(), names.size() + 2);  // the pieces, info.set, info.sha256

    const CliRun verified = Run({"verify", "--password-file", PasswordFile(), job_ / "info.set"});
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("password: matches"), std::string::npos) << verified.out;

    const CliRun kept = Run({"join", "-q", "-k", "--keep-encrypted", job_ / "info.set"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(ReadBytes(job_ / "doc.bin.age"), sealed.bytes);

    const CliRun joined =
        Run({"join", "-q", "-k", "--password-file", PasswordFile(), job_ / "info.set"});
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(ReadBytes(job_ / "doc.bin"), plain);
}

// age -p writes the stream (asking for its passphrase on the terminal),
// split -b cuts it, and the user writes the set file by hand.
TEST_F(CliAgeJoinTest, ASetMadeByAgeAndCutBySplitOpens) {
    const std::string plain = PatternBytes(3 * 65536 + 100, 4);
    WriteBytes(scratch_ / "notes.txt", plain);
    TerminalProgram age(
        {AGE_PROGRAM_PATH, "-p", "-o", scratch_ / "notes.txt.age", scratch_ / "notes.txt"});
    ASSERT_TRUE(age.WaitFor("passphrase")) << age.screen();
    age.Type(std::string(kAgePassword) + "\n");
    ASSERT_TRUE(age.WaitFor("Confirm")) << age.screen();
    age.Type(std::string(kAgePassword) + "\n");
    ASSERT_EQ(age.Finish(), 0) << age.screen();
    std::string out;
    // Pieces named data1, data2, ... as a numbered set's.
    ASSERT_EQ(RunIn(job_.path(),
                    "split -b 50000 -a 1 --numeric-suffixes=1 '" + (scratch_ / "notes.txt.age") +
                        "' data",
                    &out),
              0)
        << out;
    WriteBytes(job_ / "info.set", "notes.txt.age no 1 1 1");

    const CliRun joined =
        Run({"join", "-q", "-k", "--password-file", PasswordFile(), job_ / "info.set"});
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(ReadBytes(job_ / "notes.txt"), plain);
}

}  // namespace
}  // namespace cleavix::cli
