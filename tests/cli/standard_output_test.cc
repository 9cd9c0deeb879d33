#include "cli/standard_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace cleavix::cli {
namespace {

std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

// The reason reaches the user whether the text fits the stream's buffer (and
// fails on the flush) or overflows it (and fails on a write long before).
TEST(StandardOutputTest, ReportsTheReasonOfTheFirstFailedWrite) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    for (const std::size_t size : {std::size_t{10}, std::size_t{100000}}) {
        SCOPED_TRACE(size);
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::FILE* out = OpenOutput(fd);
        ASSERT_NE(out, nullptr);
        std::fputs(std::string(size, 'x').c_str(), out);
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        EXPECT_FALSE(CloseOutput(out, err));
        EXPECT_EQ(Contents(err), "cleavix-cli: standard output: No space left on device\n");
        std::fclose(err);
    }
}

TEST(StandardOutputTest, DeliversEveryByteAndClosesTheDescriptor) {
    std::FILE* target = std::tmpfile();
    ASSERT_NE(target, nullptr);
    const int fd = ::dup(::fileno(target));
    ASSERT_GE(fd, 0);
    std::FILE* out = OpenOutput(fd);
    ASSERT_NE(out, nullptr);
    const std::string text(100000, 'y');
    std::fputs(text.c_str(), out);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(CloseOutput(out, err));
    EXPECT_EQ(Contents(err), "");
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
    EXPECT_EQ(Contents(target), text);
    std::fclose(err);
    std::fclose(target);
}

}  // namespace
}  // namespace cleavix::cli
