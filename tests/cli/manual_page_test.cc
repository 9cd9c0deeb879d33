// The manual page and --help name the same options: an option added to the
// tool and to one of them only, or dropped from the tool and left in one,
// fails here.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/args.h"
#include "cli/settings_command.h"
#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The roff source as it reads: "\-" is a hyphen, font changes and special
// characters ("\(+-") go.
std::string ManualText(std::string roff) {
    roff = std::regex_replace(roff, std::regex(R"(\\f[BIRP]|\\\(..)"), "");
    return std::regex_replace(roff, std::regex(R"(\\-)"), "-");
}

// Every option word: --long ones and -x ones, but not another program's
// ("sha256sum -c", "split -b": a short option right after a command's name)
// nor a lone "-" (standard input).
std::set<std::string> OptionsIn(std::string text) {
    text = std::regex_replace(text, std::regex(R"([a-z0-9]+ -[a-zA-Z](?![A-Za-z0-9-]))"), "");
    std::set<std::string> options;
    const std::regex option(R"((^|[^A-Za-z0-9_/-])(--[a-z][a-z0-9-]*|-[a-zA-Z])(?![A-Za-z0-9-]))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2].str());
    }
    return options;
}

std::string Listed(const std::set<std::string>& options) {
    std::string text;
    for (const std::string& o : options) text += o + " ";
    return text;
}

TEST(ManualPageTest, NamesTheOptionsThatHelpNames) {
    const std::string roff = ReadText(std::string(CLEAVIX_SOURCE_DIR) + "/docs/man/cleavix-cli.1");
    ASSERT_FALSE(roff.empty());
    const std::set<std::string> help = OptionsIn(UsageText());
    const std::set<std::string> manual = OptionsIn(ManualText(roff));
    // The extraction itself: the options every version has had.
    for (const char* known : {"--size", "--password-file", "--floppy", "--set", "-h"}) {
        EXPECT_TRUE(help.count(known)) << known << " not found in --help: " << Listed(help);
    }
    std::set<std::string> onlyHelp, onlyManual;
    for (const std::string& o : help)
        if (!manual.count(o)) onlyHelp.insert(o);
    for (const std::string& o : manual)
        if (!help.count(o)) onlyManual.insert(o);
    EXPECT_TRUE(onlyHelp.empty()) << "only in --help: " << Listed(onlyHelp);
    EXPECT_TRUE(onlyManual.empty()) << "only in the manual page: " << Listed(onlyManual);
}

// The fields that `settings` prints, from a settings folder of its own.
std::vector<std::string> SettingsFields() {
    TempFolder config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    PosixFileSystem files;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunSettingsCommand({}, files, stdin, out, err), 0);
    std::rewind(out);
    std::vector<std::string> fields;
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        const std::string text(line);
        fields.push_back(text.substr(0, text.find('=')));
    }
    std::fclose(out);
    std::fclose(err);
    unsetenv("XDG_CONFIG_HOME");
    return fields;
}

TEST(ManualPageTest, HelpAndManualNameEverySetting) {
    const std::string manual =
        ManualText(ReadText(std::string(CLEAVIX_SOURCE_DIR) + "/docs/man/cleavix-cli.1"));
    const std::string help = UsageText();
    const std::vector<std::string> fields = SettingsFields();
    ASSERT_GE(fields.size(), 6u);
    for (const std::string& field : fields) {
        EXPECT_NE(help.find(field), std::string::npos) << field << " not in --help";
        EXPECT_NE(manual.find(field), std::string::npos) << field << " not in the manual page";
    }
}

TEST(ManualPageTest, OptionWordsAreFoundAsWords) {
    EXPECT_EQ(
        OptionsIn(
            "  --floppy[=DIR] | --output-dir DIR, -h; a - b, x-y, sha256sum -c, split -b 1, /a-b"),
        (std::set<std::string>{"--floppy", "--output-dir", "-h"}));
}

}  // namespace
}  // namespace cleavix::cli
