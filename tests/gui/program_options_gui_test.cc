// `cleavix --help` and `cleavix --version` answer on standard output and
// exit without a window: run here with no display at all, where starting
// Qt would fail, and under a time limit, where a window would stay open.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_folder.h"
#include "ui/program_options.h"

namespace cleavix {
namespace {

// The program with neither a display nor Qt's offscreen platform.
int RunWithoutDisplay(const std::string& program, const std::string& argument, std::string* out) {
    TempFolder work;
    return RunIn(work.path(),
                 "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 '" + program +
                     "' " + argument + " </dev/null",
                 out);
}

TEST(ProgramOptionsTest, HelpAndVersionPrintAndExit) {
    std::string cliVersion;
    ASSERT_EQ(RunWithoutDisplay(CLEAVIX_CLI, "--version", &cliVersion), 0) << cliVersion;
    ASSERT_EQ(cliVersion.rfind("cleavix-cli ", 0), 0u) << cliVersion;
    const struct {
        const char* argument;
        std::string starts;
    } cases[] = {
        {"--help", "Usage: cleavix [FILE...]\n"},
        {"-h", "Usage: cleavix [FILE...]\n"},
        // One version number for both programs.
        {"--version", "cleavix " + cliVersion.substr(12)},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(RunWithoutDisplay(CLEAVIX_PROGRAM, c.argument, &out), 0) << c.argument << out;
        EXPECT_EQ(out.rfind(c.starts, 0), 0u) << c.argument << ":\n" << out;
    }
}

TEST(ProgramOptionsTest, OnlyAloneAreTheyQuestions) {
    EXPECT_EQ(QuestionOf({"--version"}), ProgramQuestion::kVersion);
    EXPECT_EQ(QuestionOf({"--help", "info.set"}), ProgramQuestion::kNone);
    EXPECT_EQ(QuestionOf({"./--help"}), ProgramQuestion::kNone);
    EXPECT_EQ(QuestionOf({}), ProgramQuestion::kNone);
}

}  // namespace
}  // namespace cleavix
