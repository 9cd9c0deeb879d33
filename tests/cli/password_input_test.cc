#include "cli/password_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace cleavix::cli {
namespace {

struct LineCase {
    std::string input;
    bool ok;
    std::string password;
};

class PasswordLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(PasswordLineTest, TakesTheFirstLineWithoutItsEnd) {
    const LineCase& c = GetParam();
    std::FILE* exact = std::tmpfile();
    ASSERT_NE(exact, nullptr);
    std::fwrite(c.input.data(), 1, c.input.size(), exact);
    std::rewind(exact);
    std::string password = "old", error;
    EXPECT_EQ(ReadPasswordLine(exact, password, error), c.ok ? 0 : 1) << error;
    if (c.ok) {
        EXPECT_EQ(password, c.password);
    } else {
        EXPECT_TRUE(password.empty());
        EXPECT_FALSE(error.empty());
    }
    std::fclose(exact);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasswordLineTest,
    ::testing::Values(LineCase{"secret\n", true, "secret"}, LineCase{"secret", true, "secret"},
                      LineCase{"secret\r\nnext\n", true, "secret"},
                      LineCase{"a b\tc\n", true, "a b\tc"}, LineCase{"\nsecond\n", true, ""},
                      LineCase{"", true, ""}, LineCase{"秘密のかぎ\n", true, "秘密のかぎ"},
                      LineCase{"only\r", true, "only\r"},
                      LineCase{std::string(254, 'k') + "\r\n", true, std::string(254, 'k')},
                      LineCase{std::string(254, 'k'), true, std::string(254, 'k')},
                      LineCase{std::string(255, 'k') + "\n", false, ""},
                      LineCase{std::string(100000, 'k'), false, ""}));

TEST(PasswordFileTest, ReadsANamedFileAndRefusesAMissingOne) {
    char path[] = "/tmp/cleavix-pw-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "pass word\nrest\n", 15), 15);
    close(fd);
    std::string password, error;
    EXPECT_EQ(ReadPasswordFile(path, password, error), 0) << error;
    EXPECT_EQ(password, "pass word");
    unlink(path);
    EXPECT_EQ(ReadPasswordFile(path, password, error), 1);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(PasswordFileTest, WipeClearsThePassword) {
    std::string password = "secret";
    WipePassword(password);
    EXPECT_TRUE(password.empty());
}

}  // namespace
}  // namespace cleavix::cli
