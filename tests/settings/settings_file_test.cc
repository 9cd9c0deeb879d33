#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/posix_file_system.h"
#include "platform/testing/faulty_file_system.h"
#include "settings/settings_failures.h"
#include "settings/settings_location.h"
#include "settings/settings_text.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

using R = SettingsIoResult;

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

SettingsRecord Widest() {
    SettingsRecord r;
    r.guideNotices = Switch::kOff;
    r.errorNotices = Switch::kOn;
    r.compressAlways = Switch::kUnstated;
    r.keyEnabled = Switch::kOn;
    r.settingsKey = std::string(kSettingsKeyWidth, 'k');
    r.settingsKey[100] = '\xe9';  // any byte but a space survives
    // Every byte of the longest root needs its escape.
    r.floppyRoot.assign(kFloppyRootWidth, ' ');
    for (std::size_t i = 0; i < r.floppyRoot.size(); i += 2) r.floppyRoot[i] = '\xff';
    r.recoveryVolumes = 32768;
    return r;
}

void ExpectSame(const SettingsRecord& a, const SettingsRecord& b) {
    EXPECT_EQ(a.guideNotices, b.guideNotices);
    EXPECT_EQ(a.errorNotices, b.errorNotices);
    EXPECT_EQ(a.compressAlways, b.compressAlways);
    EXPECT_EQ(a.keyEnabled, b.keyEnabled);
    EXPECT_EQ(a.settingsKey, b.settingsKey);
    EXPECT_EQ(a.floppyRoot, b.floppyRoot);
    EXPECT_EQ(a.recoveryVolumes, b.recoveryVolumes);
}

class SettingsFileTest : public ::testing::Test {
  protected:
    TempFolder temp;
    PosixFileSystem posix;
    FaultyFileSystem faulty{posix};
    std::string folder = temp / "config/cleavix/";
    std::string path = folder + "cleavixset";
};

TEST_F(SettingsFileTest, MissingFileLeavesRecordAlone) {
    SettingsRecord r = Widest();
    EXPECT_EQ(LoadSettings(r, posix, path), R::kOpenFailed);
    ExpectSame(r, Widest());
}

TEST_F(SettingsFileTest, SaveThenLoadGivesBackTheLongestFieldsWhole) {
    const SettingsRecord saved = Widest();
    ASSERT_TRUE(SaveSettings(saved, posix, path).empty());
    EXPECT_EQ(ReadBytes(path), SettingsText(saved));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(temp / "config/"), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);

    SettingsRecord loaded;
    EXPECT_EQ(LoadSettings(loaded, posix, path), R::kDone);
    ExpectSame(loaded, saved);
}

// The reader takes the longest file of all: switch words as wide as older
// programs let them be, besides the widest key, root and count.
TEST_F(SettingsFileTest, LongestFileIsReadWhole) {
    const SettingsRecord widest = Widest();
    std::string text;
    for (const char* word : {"1desu", "0desu", "xdesu", "0desu"}) {
        text += word + std::string(kSwitchFieldWidth - 5, 'w') + ' ';
    }
    text += widest.settingsKey + ' ' + EscapeFloppyRoot(widest.floppyRoot) + " 32768";
    ASSERT_EQ(text.size(), kSettingsTextMax);
    ASSERT_TRUE(SaveSettings(SettingsRecord{}, posix, path).empty());
    WriteBytes(path, text);
    SettingsRecord loaded;
    EXPECT_EQ(LoadSettings(loaded, posix, path), R::kDone);
    ExpectSame(loaded, widest);
}

TEST_F(SettingsFileTest, SaveReplacesTheFileAndLeavesNothingBesideIt) {
    ASSERT_TRUE(SaveSettings(Widest(), posix, path).empty());
    SettingsRecord second;
    second.settingsKey = "nothing";
    ASSERT_TRUE(SaveSettings(second, posix, path).empty());
    EXPECT_EQ(ReadBytes(path), "0desu 0desu 0desu 1desu nothing /media/floppy/");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"cleavixset"});
}

TEST_F(SettingsFileTest, EmptyFileEmptiesOnlyTheFirstField) {
    ASSERT_TRUE(SaveSettings(SettingsRecord{}, posix, path).empty());
    WriteBytes(path, "");
    SettingsRecord r;
    EXPECT_EQ(LoadSettings(r, posix, path), R::kDone);
    EXPECT_EQ(r.guideNotices, Switch::kUnstated);
    EXPECT_EQ(r.errorNotices, Switch::kOn);
    EXPECT_EQ(r.floppyRoot, kDefaultFloppyRoot);
}

TEST_F(SettingsFileTest, BytesPastTheBoundHaveNoEffect) {
    ASSERT_TRUE(SaveSettings(SettingsRecord{}, posix, path).empty());
    const std::string head = "1desu 1desu 1desu 1desu " + std::string(kSettingsKeyWidth, 'k') + " ";
    WriteBytes(path, head + std::string(kSettingsTextMax, 'r') + " seventh");
    SettingsRecord r;
    EXPECT_EQ(LoadSettings(r, posix, path), R::kDone);
    EXPECT_EQ(r.floppyRoot, std::string(kSettingsTextMax - head.size(), 'r'));
}

struct SaveFault {
    const char* name;
    FaultOp op;
    std::vector<R> expected;
};

void PrintTo(const SaveFault& f, std::ostream* os) {
    *os << f.name;
}

class SettingsSaveFaultTest : public SettingsFileTest,
                              public ::testing::WithParamInterface<SaveFault> {};

// A save that fails at any step leaves the old file exactly as it was, and
// no half-written file beside it.
TEST_P(SettingsSaveFaultTest, OldSettingsSurvive) {
    const SettingsRecord old = Widest();
    ASSERT_TRUE(SaveSettings(old, posix, path).empty());
    faulty.Arm({GetParam().op, "", 1, 3, ENOSPC});
    EXPECT_EQ(SaveSettings(SettingsRecord{}, faulty, path), GetParam().expected);
    EXPECT_TRUE(faulty.Fired());
    EXPECT_EQ(ReadBytes(path), SettingsText(old));
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"cleavixset"});
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsSaveFaultTest,
                         ::testing::Values(SaveFault{"Create", FaultOp::kCreate, {R::kOpenFailed}},
                                           SaveFault{"Write", FaultOp::kWrite, {R::kWriteFailed}},
                                           SaveFault{"Sync", FaultOp::kSync, {R::kWriteFailed}},
                                           SaveFault{"Close", FaultOp::kClose, {R::kCloseFailed}},
                                           SaveFault{"Rename", FaultOp::kRename, {R::kOpenFailed}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, FailedReadLeavesRecordAlone) {
    ASSERT_TRUE(SaveSettings(SettingsRecord{}, posix, path).empty());
    faulty.Arm({FaultOp::kRead, "", 1, 0, EIO});
    SettingsRecord r = Widest();
    EXPECT_EQ(LoadSettings(r, faulty, path), R::kReadFailed);
    ExpectSame(r, Widest());
}

TEST_F(SettingsFileTest, FailedCloseComesAfterTheValuesAreTaken) {
    ASSERT_TRUE(SaveSettings(Widest(), posix, path).empty());
    faulty.Arm({FaultOp::kClose, "", 1, 0, EIO});
    SettingsRecord r;
    EXPECT_EQ(LoadSettings(r, faulty, path), R::kCloseFailed);
    ExpectSame(r, Widest());
}

// The file may hold a key: a settings folder open to others is closed to
// them, whatever else its mode says, and only then.
TEST_F(SettingsFileTest, FolderOpenToOthersIsTightened) {
    struct Case {
        unsigned mode;
        FolderTightening expected;
        unsigned after;
    };
    const Case cases[] = {
        {0755, FolderTightening::kTightened, 0700},  {0770, FolderTightening::kTightened, 0700},
        {0701, FolderTightening::kTightened, 0700},  {02750, FolderTightening::kTightened, 0700},
        {01700, FolderTightening::kTightened, 0700}, {0700, FolderTightening::kUnchanged, 0700},
        {0500, FolderTightening::kUnchanged, 0500},
    };
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        EXPECT_EQ(TightenFolder(posix, folder), c.expected) << std::oct << c.mode;
        EXPECT_EQ(ModeOf(folder), c.after) << std::oct << c.mode;
    }
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(TightenFolder(posix, temp / "missing/"), FolderTightening::kUnchanged);
    WriteBytes(temp / "plain", "");
    ::chmod((temp / "plain").c_str(), 0644);
    EXPECT_EQ(TightenFolder(posix, temp / "plain"), FolderTightening::kUnchanged);
    EXPECT_EQ(ModeOf(temp / "plain"), 0644u);
    // A link is left alone, with or without the final '/', which would
    // have it followed: its target may be anyone's.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(folder.c_str(), (temp / "link").c_str()), 0);
    for (const char* name : {"link", "link/", "link//"}) {
        EXPECT_EQ(TightenFolder(posix, temp / name), FolderTightening::kLink) << name;
        EXPECT_EQ(ModeOf(folder), 0755u) << name;
    }
    ::chmod(folder.c_str(), 0700);
}

// The user's settings folder, $XDG_CONFIG_HOME/cleavix/, inside the test's
// own folder for the test's run.
class UserSettingsTest : public SettingsFileTest {
  protected:
    UserSettingsTest() {
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = config;
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        std::filesystem::create_directories(folder);
    }
    ~UserSettingsTest() override {
        if (savedConfig_) {
            setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

  private:
    std::optional<std::string> savedConfig_;
};

TEST_F(UserSettingsTest, LoadAndSaveTightenTheFolderFirst) {
    ::chmod(folder.c_str(), 0755);
    SettingsRecord r;
    EXPECT_EQ(LoadSettings(r, posix), R::kOpenFailed);  // no file yet, yet the folder is closed
    EXPECT_EQ(ModeOf(folder), 0700u);
    ::chmod(folder.c_str(), 0777);
    EXPECT_TRUE(SaveSettings(r, posix).empty());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(TightenSettingsFolder(posix), FolderTightening::kUnchanged);
}

// A folder that cannot be opened for its mode, or whose mode cannot be
// changed, stays open: the tool says so, and the settings are read as ever.
TEST_F(UserSettingsTest, FolderThatCannotBeClosedIsToldAndTheSettingsStillRead) {
    SettingsRecord saved;
    saved.settingsKey = "k3y";
    ASSERT_TRUE(SaveSettings(saved, posix).empty());
    for (const FaultOp op : {FaultOp::kOpenFolder, FaultOp::kChangeMode}) {
        ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
        faulty.Arm({op, "", 1, 0, EPERM});
        EXPECT_EQ(TightenSettingsFolder(faulty), FolderTightening::kFailed);
        EXPECT_TRUE(faulty.Fired());
        EXPECT_EQ(FolderTighteningNotice(FolderTightening::kFailed),
                  "the settings folder " + folder +
                      " is open to other users and could not be closed to them");
        EXPECT_EQ(ModeOf(folder), 0750u);

        faulty.Arm({op, "", 1, 0, EPERM});
        SettingsRecord loaded;
        EXPECT_EQ(LoadSettings(loaded, faulty), R::kDone);
        EXPECT_EQ(loaded.settingsKey, "k3y");
        EXPECT_EQ(ModeOf(folder), 0750u);
    }
    // A folder closed already needs no change, and a failed open of it is
    // no failure either.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    faulty.Arm({FaultOp::kOpenFolder, "", 1, 0, EPERM});
    EXPECT_EQ(TightenSettingsFolder(faulty), FolderTightening::kUnchanged);
}

TEST(SettingsLocationTest, FollowsTheConfigurationFolderRules) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = config ? config : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsFilePath(), "/cfg/cleavix/cleavixset");
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // to be ignored, as if unset
    EXPECT_EQ(SettingsFolder(), "/home/someone/.config/cleavix/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), "/home/someone/.config/cleavix/cleavixset");
    setenv("HOME", home.c_str(), 1);
    if (config) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

}  // namespace
}  // namespace cleavix
