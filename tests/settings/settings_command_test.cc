// `cleavix-cli settings` run as a user would, against a settings folder of
// the test's own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/cli/pty_session.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

class SettingsCommandTest : public ::testing::Test {
  protected:
    CliRun Run(const std::vector<std::string>& args, const std::string& in = "") {
        std::vector<std::string> all{"settings"};
        all.insert(all.end(), args.begin(), args.end());
        return RunCli(all, scratch, in);
    }
    // RunCli points XDG_CONFIG_HOME at scratch + ".config".
    std::string File() const { return scratch + ".config/cleavix/cleavixset"; }

    TempFolder temp;
    std::string scratch = temp / "run";
};

TEST_F(SettingsCommandTest, WithoutAFileShowsTheDefaults) {
    const CliRun run = Run({});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "guideNotices=on\nerrorNotices=on\ncompressAlways=on\nkeyEnabled=off\n"
              "settingsKey=\nfloppyRoot=/media/floppy/\nrecoveryVolumes=0\n");
    EXPECT_EQ(run.err, "設定ファイルが開けません。\nまず初めに設定をして下さい。\ncleavix-cli: " +
                           File() + ": No such file or directory\n");
    EXPECT_FALSE(FileExists(File()));
}

TEST_F(SettingsCommandTest, SetSavesThroughTheSettingsFileAndMasksTheKey) {
    const CliRun run = Run({"--set", "guideNotices=off", "--set", "keyEnabled=ON", "--set",
                            "settingsKey=-", "--set=floppyRoot=/mnt/fd"},
                           "s3cret\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(File()), "1desu 0desu 1desu 0desu s3cret /mnt/fd/");
    struct stat st {};
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(run.out.find("settingsKey=********\n"), std::string::npos);
    EXPECT_EQ((run.out + run.err).find("s3cret"), std::string::npos);

    // A later run starts from what was saved and changes only what it names.
    ASSERT_EQ(Run({"--set", "errorNotices=on", "--set", "guideNotices=on"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(File()), "0desu 0desu 1desu 0desu s3cret /mnt/fd/");
}

// A file made by --set leaves a single file to be cut as it is, and says
// what it wrote for the fields not given; a file already there keeps its
// switches and says nothing.
TEST_F(SettingsCommandTest, NewFileTakesTheToolsDefaultsAndSaysWhich) {
    const std::string said = "cleavix-cli: new settings file; the fields not given were written as";
    const struct {
        std::vector<std::string> args;
        std::string file;
        std::string err;
    } cases[] = {
        {{"--set", "recoveryVolumes=3"},
         "0desu 0desu 1desu 1desu  /media/floppy/ 3",
         said + " guideNotices=on errorNotices=on compressAlways=off keyEnabled=off "
                "settingsKey= floppyRoot=/media/floppy/\n"},
        {{"--set", "compressAlways=on", "--set", "guideNotices=off"},
         "1desu 0desu 0desu 1desu  /media/floppy/",
         said + " errorNotices=on keyEnabled=off settingsKey= floppyRoot=/media/floppy/ "
                "recoveryVolumes=0\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(scratch + ".config");
        const CliRun run = Run(c.args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadBytes(File()), c.file);
        EXPECT_EQ(run.err, c.err);
    }
    const CliRun again = Run({"--set", "errorNotices=off"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(ReadBytes(File()), "1desu 1desu 0desu 1desu  /media/floppy/");
    EXPECT_NE(again.out.find("guideNotices=off\nerrorNotices=off\ncompressAlways=on\n"),
              std::string::npos)
        << again.out;
}

// A hand-edited word that names neither on nor off is shown as such, and a
// save keeps it as the file had it.
TEST_F(SettingsCommandTest, SwitchNamingNeitherIsShownUnstated) {
    std::filesystem::create_directories(scratch + ".config/cleavix");
    WriteBytes(File(), "0desu yes 1desu 1desu  /media/floppy/");
    CliRun run = Run({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("guideNotices=on\nerrorNotices=unstated\ncompressAlways=off\n"),
              std::string::npos)
        << run.out;
    run = Run({"--set", "guideNotices=Off"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(File()), "1desu  1desu 1desu  /media/floppy/");
}

TEST_F(SettingsCommandTest, KeyTypedAtATerminalIsNeverEchoed) {
    PtySession run({"settings", "--set", "settingsKey=-"}, scratch);
    ASSERT_TRUE(run.WaitFor("パスワード: ")) << run.screen();
    EXPECT_FALSE(run.EchoIsOn());
    run.Type("typed key\n");
    ASSERT_TRUE(run.WaitFor("パスワード（確認）: ")) << run.screen();
    run.Type("typed key\n");
    EXPECT_EQ(run.Finish(), 2) << run.screen();  // the key cannot hold a space

    PtySession again({"settings", "--set", "settingsKey=-"}, scratch);
    ASSERT_TRUE(again.WaitFor("パスワード: ")) << again.screen();
    again.Type("typedkey\n");
    ASSERT_TRUE(again.WaitFor("パスワード（確認）: ")) << again.screen();
    again.Type("typedkey\n");
    EXPECT_EQ(again.Finish(), 0) << again.screen();
    EXPECT_EQ(again.screen().find("typedkey"), std::string::npos) << again.screen();
    EXPECT_EQ(ReadBytes(File()), "0desu 0desu 1desu 1desu typedkey /media/floppy/");
}

// Scripts written for earlier versions gave the file's own tokens.
TEST_F(SettingsCommandTest, TheFilesOwnTokensAreStillTaken) {
    ASSERT_EQ(Run({"--set", "guideNotices=1desu", "--set", "errorNotices=0desu"}).exitCode, 0);
    const CliRun shown = Run({});
    EXPECT_NE(shown.out.find("guideNotices=off"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("errorNotices=on"), std::string::npos) << shown.out;
}

TEST_F(SettingsCommandTest, RefusesWhatTheFileCannotHoldAndKeepsIt) {
    ASSERT_EQ(Run({"--set", "compressAlways=off"}).exitCode, 0);
    const std::string before = ReadBytes(File());
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--set", "noSuchField=1"},
                                               {"--set", "guideNotices=maybe"},
                                               {"--set", "guideNotices=0des"},
                                               {"--set", "settingsKey=two words"},
                                               {"--set", "floppyRoot=relative/root/"},
                                               {"--set", "floppyRoot=/" + std::string(4095, 'r')},
                                               {"--set", "settingsKey=" + std::string(256, 'k')},
                                               {"--set"},
                                               {"--bogus"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_EQ(ReadBytes(File()), before) << args.back();
    }
}

// The key takes as many bytes from standard input as from the command line.
TEST_F(SettingsCommandTest, KeyTakesTheSameMaximumEitherWay) {
    const std::string longest(255, 'k');
    ASSERT_EQ(Run({"--set", "settingsKey=" + longest}).exitCode, 0);
    EXPECT_EQ(ReadBytes(File()), "0desu 0desu 1desu 1desu " + longest + " /media/floppy/");
    ASSERT_EQ(Run({"--set", "settingsKey=-"}, std::string(255, 'm') + "\n").exitCode, 0);
    EXPECT_EQ(ReadBytes(File()),
              "0desu 0desu 1desu 1desu " + std::string(255, 'm') + " /media/floppy/");
    const CliRun run = Run({"--set", "settingsKey=-"}, std::string(256, 'n') + "\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("255"), std::string::npos) << run.err;
}

// With the key switched on, an empty key would hand every encrypted job the
// installation's key: refused, in the settings dialog's words.
TEST_F(SettingsCommandTest, KeySwitchedOnNeedsAKey) {
    ASSERT_EQ(Run({"--set", "compressAlways=off"}).exitCode, 0);
    const std::string before = ReadBytes(File());
    const struct {
        std::vector<std::string> args;
        std::string in;
    } refused[] = {
        {{"--set", "keyEnabled=on"}, ""},
        {{"--set", "keyEnabled=on", "--set", "settingsKey="}, ""},
        {{"--set", "keyEnabled=on", "--set", "settingsKey=-"}, "\n"},
    };
    for (const auto& c : refused) {
        const CliRun run = Run(c.args, c.in);
        EXPECT_EQ(run.exitCode, 2) << c.args.back();
        EXPECT_EQ(
            run.err,
            "鍵の設定に何も記入されていません。\nOFFの場合は『 nothing 』と記入して下さい。\n");
        EXPECT_EQ(ReadBytes(File()), before) << c.args.back();
    }
    ASSERT_EQ(Run({"--set", "keyEnabled=on", "--set", "settingsKey=k"}).exitCode, 0);
    EXPECT_EQ(ReadBytes(File()), "0desu 0desu 1desu 0desu k /media/floppy/");
}

TEST_F(SettingsCommandTest, FloppyRootTakesAnyFolderAndEmptyMeansTheDefault) {
    struct Case {
        std::string given;
        std::string stored;  // as the file holds it
        std::string shown;
    };
    std::string longest(4095, 'r');  // filled in place: gcc 12 misreads a + chain
    longest.front() = '/';
    longest.back() = '/';
    const Case cases[] = {
        {"/run/media/me/MY USB", "/run/media/me/MY\xffsUSB/", "/run/media/me/MY USB/"},
        {"", "/media/floppy/", "/media/floppy/"},
        {"/mnt/fd/", "/mnt/fd/", "/mnt/fd/"},
        {longest, longest, longest},
    };
    for (const Case& c : cases) {
        const CliRun run = Run({"--set", "floppyRoot=" + c.given});
        ASSERT_EQ(run.exitCode, 0) << c.given << run.err;
        EXPECT_EQ(ReadBytes(File()), "0desu 0desu 1desu 1desu  " + c.stored);
        EXPECT_NE(run.out.find("floppyRoot=" + c.shown + "\n"), std::string::npos) << run.out;
    }
}

TEST_F(SettingsCommandTest, SettingsFolderOpenToOthersIsClosedWithANotice) {
    ASSERT_EQ(Run({"--set", "guideNotices=off"}).exitCode, 0);
    const std::string folder = scratch + ".config/cleavix";
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const CliRun run = Run({});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "cleavix-cli: the settings folder " + folder +
                           "/ was open to other users; it is now closed to them (mode 0700)\n");
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(Run({}).err, "");  // said once, when it was changed
}

// A link in the settings folder's place leads anywhere, here to a folder
// everyone may write: its mode stays, and no settings are read or saved
// through it, even when the file is there.
TEST_F(SettingsCommandTest, SettingsFolderThatIsALinkIsLeftAloneAndReported) {
    const std::string shared = temp / "shared", link = scratch + ".config/cleavix";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(scratch + ".config");
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    WriteBytes(shared + "/cleavixset", "1desu 1desu 1desu 1desu planted /media/floppy/");
    ASSERT_EQ(symlink(shared.c_str(), link.c_str()), 0);
    const std::string notice = "cleavix-cli: the settings folder " + link +
                               "/ is a symbolic link; it is left alone, and no settings are read "
                               "from it or saved into it\n";
    const std::string reason = ": Too many levels of symbolic links\n";
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{},
         0,
         notice + "設定ファイルが開けません。\nまず初めに設定をして下さい。\ncleavix-cli: " + link +
             "/" + reason},
        {{"--set", "guideNotices=off"},
         1,
         notice + "ファイルがオープンできません。\ncleavix-cli: " + link + "/" + reason},
    };
    for (const auto& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out.find("planted"), std::string::npos) << run.out;
        struct stat st {};
        ASSERT_EQ(stat(shared.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 01777u);
        EXPECT_EQ(NamesIn(shared), std::vector<std::string>{"cleavixset"});
        EXPECT_EQ(ReadBytes(shared + "/cleavixset"),
                  "1desu 1desu 1desu 1desu planted /media/floppy/");
    }
}

TEST_F(SettingsCommandTest, ReportsTheFilesFailuresInTheProgramsWords) {
    // The settings folder's place taken by a file: the save cannot open.
    WriteBytes(scratch + ".config", "not a folder");
    CliRun run = Run({"--set", "guideNotices=off"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ファイルがオープンできません。\ncleavix-cli: " + scratch +
                           ".config/: File exists\n");

    // A folder where the file should be is no settings file: it is met as
    // a missing one, and a save cannot put the file in its place.
    std::filesystem::remove(scratch + ".config");
    std::filesystem::create_directories(File());
    std::filesystem::permissions(scratch + ".config/cleavix", std::filesystem::perms::owner_all);
    run = Run({});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "設定ファイルが開けません。\nまず初めに設定をして下さい。\ncleavix-cli: " +
                           File() + ": No such device or address\n");
    run = Run({"--set", "guideNotices=off"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "ファイルがオープンできません。\ncleavix-cli: " + File() + ": Is a directory\n");
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

}  // namespace
}  // namespace cleavix::cli
