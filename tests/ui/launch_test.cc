// What the command line and a drop on the main window ask to open, and the
// long form of a path.
#include "ui/launch.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/posix_file_system.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

class LaunchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(dir / "info.set", "x");
        WriteBytes(dir / "INFO.SET", "x");
        WriteBytes(dir / "my file.txt", "x");
    }
    TempFolder dir;
    PosixFileSystem files;
    LaunchRequest launch;
    std::vector<std::string> arguments;
};

TEST_F(LaunchTest, CommandLineClassification) {
    struct Case {
        std::vector<std::string> arguments;
        int state;
        std::string launchPath;  // "" : unchanged from the start (empty)
    };
    const std::string spaced = dir / "my file.txt";
    const std::vector<Case> cases = {
        {{}, kLaunchNone, ""},
        {{dir / "info.set"}, kLaunchJoin, dir / "info.set"},
        {{dir / "INFO.SET"}, kLaunchJoin, dir / "INFO.SET"},
        // A set file that is gone still goes to the join, which reports it.
        {{dir / "gone/info.set"}, kLaunchJoin, dir / "gone/info.set"},
        {{dir / "Info.Set"}, kLaunchSplit, dir / "Info.Set"},
        {{"\"" + dir.path() + "info.set\""}, kLaunchSplit, "\"" + dir.path() + "info.set\""},
        // One argument is one path, spaces and all.
        {{spaced}, kLaunchSplit, spaced},
        {{dir / "info.set", spaced}, kLaunchSplit, dir / "info.set" + " " + spaced},
    };
    for (const Case& c : cases) {
        LaunchRequest fresh;
        ClassifyCommandLine(files, c.arguments, fresh);
        EXPECT_EQ(fresh.state, c.state) << testing::PrintToString(c.arguments);
        EXPECT_EQ(fresh.path, c.launchPath) << testing::PrintToString(c.arguments);
        if (c.state == kLaunchSplit) {
            EXPECT_EQ(fresh.arguments, c.arguments);
        } else {
            EXPECT_TRUE(fresh.arguments.empty());
        }
    }
}

TEST_F(LaunchTest, DroppedPathClassification) {
    struct Case {
        std::string path;
        LaunchDialog dialog;
        int state;
    };
    const Case cases[] = {
        {dir / "info.set", LaunchDialog::kJoin, kLaunchJoin},
        {dir / "INFO.SET", LaunchDialog::kSplit, kLaunchDropped},
        {dir / "info.set.bak", LaunchDialog::kSplit, kLaunchDropped},
        {dir.path(), LaunchDialog::kSplit, kLaunchDropped},
        {"info.set", LaunchDialog::kJoin, kLaunchJoin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyDroppedPath(c.path, launch), c.dialog) << c.path;
        EXPECT_EQ(launch.state, c.state) << c.path;
        EXPECT_EQ(launch.path, c.path) << "a drop is taken as it comes";
    }
}

TEST_F(LaunchTest, ExpandLongPathKeepsExistingPathsAndRefusesTheRest) {
    std::string out = "old";
    EXPECT_TRUE(ExpandLongPath(files, dir / "my file.txt", out, kPathCapacity));
    EXPECT_EQ(out, dir / "my file.txt");
    EXPECT_TRUE(ExpandLongPath(files, dir.path(), out, kPathCapacity));
    EXPECT_EQ(out, dir.path());

    out = "old";
    EXPECT_FALSE(ExpandLongPath(files, dir / "missing.txt", out, kPathCapacity));
    EXPECT_FALSE(ExpandLongPath(files, dir / "missing/../info.set", out, kPathCapacity));
    EXPECT_FALSE(ExpandLongPath(files, "", out, kPathCapacity));
    EXPECT_EQ(out, "old");

    // The result with its terminating byte must fit.
    const std::string path = dir / "info.set";
    EXPECT_FALSE(ExpandLongPath(files, path, out, path.size()));
    EXPECT_EQ(out, "old");
    EXPECT_TRUE(ExpandLongPath(files, path, out, path.size() + 1));
    EXPECT_EQ(out, path);
}

// Looks names up without regard to ASCII letter case, as a FAT memory card
// does, while listing them as they were written.
class CaseFoldingFileSystem : public PosixFileSystem {
  public:
    FileInfo Stat(const std::string& path) override { return PosixFileSystem::Stat(Stored(path)); }

  private:
    // The path with each name as it is stored.
    std::string Stored(const std::string& path) {
        std::string stored;
        for (std::size_t start = 0; start <= path.size();) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            std::string name = path.substr(start, slash - start);
            std::vector<std::string> names;
            if (!name.empty() && ListFolder(stored.empty() ? "./" : stored, &names).ok()) {
                for (const std::string& listed : names)
                    if (strcasecmp(listed.c_str(), name.c_str()) == 0) name = listed;
            }
            stored += name;
            if (slash < path.size()) stored += '/';
            start = slash + 1;
        }
        return stored;
    }
};

TEST_F(LaunchTest, ExpandLongPathTakesEachNameAsItsFolderListsIt) {
    std::filesystem::create_directories(dir / "Sub Folder");
    WriteBytes(dir / "Sub Folder/Report.TXT", "x");
    WriteBytes(dir / "Sub Folder/info.set", "x");
    CaseFoldingFileSystem folding;
    std::string out;
    EXPECT_TRUE(ExpandLongPath(folding, dir / "sub folder/REPORT.txt", out, kPathCapacity));
    EXPECT_EQ(out, dir / "Sub Folder/Report.TXT");
    // A set file named on the command line opens the join under its listed
    // name.
    LaunchRequest fresh;
    ClassifyCommandLine(folding, {dir / "SUB FOLDER/info.set"}, fresh);
    EXPECT_EQ(fresh.state, kLaunchJoin);
    EXPECT_EQ(fresh.path, dir / "Sub Folder/info.set");
}

TEST_F(LaunchTest, ExpandLongPathTakesABareNameFromTheCurrentFolder) {
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::string out;
    const bool expanded = ExpandLongPath(files, "info.set", out, kPathCapacity);
    ASSERT_EQ(chdir(previous), 0);
    free(previous);
    EXPECT_TRUE(expanded);
    EXPECT_EQ(out, "info.set");
}

}  // namespace
}  // namespace cleavix
