#include "platform/program_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

void PlantProgram(const std::string& path, unsigned mode = 0755) {
    WriteBytes(path, "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Which entry of a search path gives the program: only absolute entries
// count, only a regular file that may be run, and never one inside the
// folder to avoid, however it is reached.
TEST(ProgramLookupTest, OnlyAnAbsoluteEntryOutsideTheAvoidedFolderGivesTheProgram) {
    TempFolder root;
    for (const char* folder : {"set", "bin", "rel", "plain", "other", "folder", "folder/tool"})
        ASSERT_EQ(::mkdir((root / folder).c_str(), 0700), 0) << folder;
    PlantProgram(root / "set/tool");
    // Where an empty or relative entry would lead from the current folder.
    PlantProgram(root / "tool");
    PlantProgram(root / "rel/tool");
    PlantProgram(root / "bin/tool");
    PlantProgram(root / "plain/tool", 0644);
    ASSERT_EQ(::symlink((root / "set").c_str(), (root / "into-set").c_str()), 0);
    ASSERT_EQ(::symlink((root / "set/tool").c_str(), (root / "other/tool").c_str()), 0);
    const std::string set = root / "set";
    const std::string bin = root / "bin/tool";
    char* previous = ::getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(::chdir(root.path().c_str()), 0);

    struct Row {
        const char* what;
        std::string path;
        std::string found;
    };
    const Row rows[] = {
        {"an empty entry, the current folder", ":" + root.path() + "bin", bin},
        {"a trailing empty entry", root.path() + "bin:", bin},
        {"relative entries", ".:rel:./rel:" + root.path() + "bin", bin},
        {"the avoided folder itself", set + ":" + root.path() + "bin", bin},
        {"the avoided folder through a link", root.path() + "into-set:" + root.path() + "bin", bin},
        {"a link to a program in the avoided folder", root.path() + "other:" + root.path() + "bin",
         bin},
        {"not executable", root.path() + "plain:" + root.path() + "bin", bin},
        {"a folder of that name", root.path() + "folder:" + root.path() + "bin", bin},
        {"with a slash", root.path() + "bin/", bin},
        {"nothing that qualifies", ":.:rel:" + set, ""},
        {"no entries", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(FindProgram("tool", r.path, set + "/"), r.found);
    }
    // Without a folder to avoid, the first absolute entry wins.
    EXPECT_EQ(FindProgram("tool", ":rel:" + set, ""), set + "/tool");
    EXPECT_EQ(FindProgram("../bin/tool", root.path() + "set", ""), "");
    EXPECT_EQ(::chdir(previous), 0);
    std::free(previous);
}

TEST(ProgramLookupTest, SearchPathOfAnEnvironment) {
    EXPECT_EQ(ProgramSearchPath({"HOME=/h", "PATH=/opt/bin:/usr/bin"}), "/opt/bin:/usr/bin");
    // Without PATH, the system's default, which holds the usual folders.
    const std::string fallback = ProgramSearchPath({"HOME=/h"});
    EXPECT_NE(fallback.find("/usr/bin"), std::string::npos) << fallback;
    EXPECT_EQ(fallback.find("::"), std::string::npos);
}

}  // namespace
}  // namespace cleavix
