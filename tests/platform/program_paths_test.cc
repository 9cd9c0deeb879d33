#include "platform/program_paths.h"

#include <gtest/gtest.h>

#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

TEST(ProgramPathsTest, ProgramFolderHoldsThisTestProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(FileExists(folder + "platform_tests"));
}

TEST(ProgramPathsTest, DataFolderPrefersTheInstalledLayout) {
    TempFolder dir;
    PosixFileSystem fs;
    ASSERT_TRUE(fs.MakeFolder(dir / "bin").ok());
    EXPECT_EQ(DataFolder(fs, dir / "bin/"), dir / "bin/");
    ASSERT_TRUE(fs.MakeFolder(dir / "share").ok());
    ASSERT_TRUE(fs.MakeFolder(dir / "share/cleavix").ok());
    EXPECT_EQ(DataFolder(fs, dir / "bin/"), dir / "bin/../share/cleavix/");
}

}  // namespace
}  // namespace cleavix
