// The tool's messages and prompts in the language that the environment asks
// for, whether or not that locale is generated on the machine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/pty_session.h"
#include "tests/cli/run_cli.h"

namespace cleavix::cli {
namespace {

struct LanguageCase {
    const char* what;
    LanguageVariables variables;
    bool english;
};

// en_US.UTF-8 and ja_JP.UTF-8 need not be generated: the choice and the
// catalog work from the names alone. A locale whose character set is not
// UTF-8 cannot show Japanese: the tool speaks English there.
const LanguageCase kLanguages[] = {
    {"C.UTF-8", {"LC_ALL=C.UTF-8"}, false},
    {"nothing set", {}, true},
    {"LC_ALL=C", {"LC_ALL=C"}, true},
    {"LANG=POSIX", {"LANG=POSIX"}, true},
    {"LANG=ja_JP.eucJP", {"LANG=ja_JP.eucJP"}, true},
    {"LANGUAGE=ja under C", {"LANGUAGE=ja", "LC_ALL=C"}, true},
    {"CLEAVIX_LANG=ja under C", {"CLEAVIX_LANG=ja", "LC_ALL=C"}, false},
    {"LANG=C, CLEAVIX_LANG=en", {"LANG=C", "CLEAVIX_LANG=en"}, true},
    {"LANG=en_US.UTF-8", {"LANG=en_US.UTF-8"}, true},
    {"LANG=de_DE.UTF-8", {"LANG=de_DE.UTF-8"}, true},
    {"LANG=ja_JP.UTF-8", {"LANG=ja_JP.UTF-8"}, false},
    {"LANGUAGE=en under C", {"LANGUAGE=en", "LC_ALL=C"}, true},
    {"CLEAVIX_LANG=ja over an English locale", {"CLEAVIX_LANG=ja", "LC_ALL=en_US.UTF-8"}, false},
};

using CliLanguageTest = CliRunTest;

TEST_F(CliLanguageTest, FailuresSpeakTheChosenLanguage) {
    WriteCliSettings(scratch_.path(), kDirectSplitSettings);
    WriteBytes(job_ / "f", std::string(1500, 'x'));
    WriteBytes(job_ / "data1", "in the way");
    struct Failure {
        std::vector<std::string> args;
        std::vector<const char*> japanese, english;
        std::string detail;  // the file and the system's reason, in any language here
    };
    const Failure failures[] = {
        {{"join", "--keep", job_ / "missing/info.set"},
         {"ファイルが開けません。", "結合処理中にエラーが起きました。\n再度やり直してください。"},
         {"Cannot open the file.", "An error occurred during the join.\nPlease try again."},
         "cleavix-cli: " + job_ / "missing/info.set" + ": No such file or directory"},
        {{"split", "--size", "1", "--no-batch", job_ / "f"},
         {"ファイルがオープンできません。", "分割処理中にエラーが起きました。"},
         {"Cannot create the file.", "An error occurred during the split.\nPlease try again."},
         "cleavix-cli: data1: File exists"},
    };
    for (const LanguageCase& language : kLanguages) {
        for (const Failure& failure : failures) {
            const CliRun run = Run(failure.args, "", language.variables);
            EXPECT_EQ(run.exitCode, 1) << language.what;
            for (const char* text : language.english ? failure.english : failure.japanese) {
                EXPECT_NE(run.err.find(text), std::string::npos)
                    << language.what << ": " << text << " in\n"
                    << run.err;
            }
            // No locale here holds the system's reasons in Japanese.
            EXPECT_NE(run.err.find(failure.detail), std::string::npos)
                << language.what << ": " << failure.detail << " in\n"
                << run.err;
            for (const char* text : language.english ? failure.japanese : failure.english) {
                EXPECT_EQ(run.err.find(text), std::string::npos)
                    << language.what << ": " << text << " in\n"
                    << run.err;
            }
            // English is all ASCII, for a terminal that knows nothing more.
            if (language.english) {
                for (const unsigned char c : run.err) {
                    ASSERT_LT(c, 0x80) << language.what << ":\n" << run.err;
                }
            }
        }
    }
}

TEST_F(CliLanguageTest, FloppyPromptAsksForEnterInEitherLanguage) {
    TempFolder floppy;
    WriteCliSettings(scratch_.path(), "0desu 0desu 1desu 1desu nothing " + floppy.path());
    WriteBytes(job_ / "f", std::string(1500, 'x'));
    CliRun run = Run({"split", "--size", "1", "--floppy", "--quiet", job_ / "f"}, "\n\n",
                     {"CLEAVIX_LANG=en"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Insert the next floppy disk.\nThen press Enter to go on."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("OK"), std::string::npos) << run.err;
}

TEST_F(CliLanguageTest, PasswordPromptsFollowTheLanguage) {
    WriteBytes(job_ / "f", "x");
    const struct {
        std::vector<std::string> variables;
        const char* first;
        const char* again;
    } cases[] = {
        {{"CLEAVIX_LANG=en"}, "Password: ", "Password (again): "},
        {{"LANG=ja_JP.UTF-8"}, "パスワード: ", "パスワード（確認）: "},
    };
    for (const auto& c : cases) {
        PtySession split({"split", "--size", "1", "--cipher", "keystream", "--ask-password",
                          "--quiet", job_ / "f"},
                         scratch_.path(), c.variables);
        ASSERT_TRUE(split.started());
        ASSERT_TRUE(split.WaitFor(c.first)) << split.screen();
        split.Type("a\n");
        ASSERT_TRUE(split.WaitFor(c.again)) << split.screen();
        split.Type("b\n");
        EXPECT_EQ(split.Finish(), 2) << split.screen();
    }
}

}  // namespace
}  // namespace cleavix::cli
