#include "platform/installation_config.h"

#include <gtest/gtest.h>

#include "platform/posix_file_system.h"
#include "platform/program_paths.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

struct KeyCase {
    const char* text;
    const char* value;  // empty: not loaded
};

class FallbackKeyParseTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FallbackKeyParseTest, TakesOnlyThirteenSmallLetters) {
    const FallbackKey key = ParseFallbackKey(GetParam().text, "test.conf");
    EXPECT_EQ(key.value, GetParam().value);
    EXPECT_EQ(key.loaded(), *GetParam().value != 0);
    if (!key.loaded()) {
        EXPECT_EQ(key.problem.rfind("test.conf: fallbackKey ", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FallbackKeyParseTest,
    ::testing::Values(KeyCase{"fallbackKey=abcdefghijklm\n", "abcdefghijklm"},
                      KeyCase{"# comment\n\n other = 1\r\n fallbackKey = nopqrstuvwxyz \r\n",
                              "nopqrstuvwxyz"},
                      KeyCase{"fallbackKey=abcdefghijkl", ""},    // 12 letters
                      KeyCase{"fallbackKey=abcdefghijklmn", ""},  // 14 letters
                      KeyCase{"fallbackKey=Abcdefghijklm", ""},
                      KeyCase{"fallbackKey=abcdefghijkl1", ""},
                      KeyCase{"#fallbackKey=abcdefghijklm", ""}, KeyCase{"", ""},
                      KeyCase{"fallbackkey=abcdefghijklm", ""}));

TEST(FallbackKeyLoadTest, ReadsTheFileInTheDataFolder) {
    TempFolder dir;
    PosixFileSystem fs;
    FallbackKey missing = LoadFallbackKey(fs, dir.path());
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(missing.problem.find(dir / "cleavix.conf"), std::string::npos);
    WriteBytes(dir / "cleavix.conf", "fallbackKey=zyxwvutsrqpon\n");
    EXPECT_EQ(LoadFallbackKey(fs, dir.path()).value, "zyxwvutsrqpon");
}

// The build puts the installation's configuration beside the programs.
TEST(FallbackKeyLoadTest, BuildTreeCarriesTheInstalledConfiguration) {
    PosixFileSystem fs;
    const FallbackKey key = LoadFallbackKey(fs, DataFolder(fs, ProgramFolder()));
    EXPECT_TRUE(key.loaded()) << key.problem;
    EXPECT_TRUE(IsWellFormedFallbackKey(key.value));
}

}  // namespace
}  // namespace cleavix
