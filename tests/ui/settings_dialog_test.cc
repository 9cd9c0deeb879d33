// The settings dialog on the live record, against the real settings file in
// a private configuration folder, and against a file that fails on purpose.
#include "ui/settings_dialog.h"

#include <cerrno>
#include <cstdlib>

#include "resources/resource_ids.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"
#include "settings/settings_text.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"

namespace cleavix {
namespace {

constexpr const char* kEmptyKey =
    "鍵の設定に何も記入されていません。\nOFFの場合は『 nothing 』と記入して下さい。";
constexpr const char* kEmptyFloppy =
    "フロッピーディスクドライブに何も記入されていません。\n"
    "フロッピーディスクドライブは『 /media/floppy/ 』とみなされました。";

class SettingsDialogTest : public UiFixture {
  protected:
    SettingsDialogTest() {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        app.store = RealSettingsStore(posix);
        app.mainWindow = ui.CreateMainWindow(MainWindowClass(), {});
    }
    ~SettingsDialogTest() override { unsetenv("XDG_CONFIG_HOME"); }

    // Opens the dialog; script acts in it. Returns the dialog's handle.
    WindowHandle Run(std::function<void(WindowHandle)> script) {
        ui.OnNextModal(kSettingsDialog, script);
        RunSettingsDialog(ui, app, app.mainWindow);
        return ui.NewestDialog(kSettingsDialog);
    }
    std::string FileText() const { return ReadBytes(SettingsFilePath()); }

    TempFolder config;
};

TEST_F(SettingsDialogTest, FirstRunWithoutAFile) {
    const WindowHandle dialog = Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kKeySwitchButton), "ON");
        EXPECT_EQ(ui.GetText(d, kSettingsKeyField), "");
        EXPECT_EQ(ui.GetText(d, kGuideSwitchButton), "ON");
        EXPECT_EQ(ui.GetText(d, kFloppyRootField), "/media/floppy/");

        ui.Click(d, kSettingsOkButton);
        ui.Click(d, kSettingsCancelButton);
        EXPECT_TRUE(ui.IsOpen(d));
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, kEmptyKey);
        EXPECT_EQ(ui.MessageBoxes()[0].owner, d);
        // The missing file is named, so the user learns where it is looked for.
        EXPECT_EQ(ui.MessageBoxes()[1].text,
                  "ファイルが開けません。\n" + SettingsFilePath() + ": No such file or directory");
        EXPECT_EQ(ui.MessageBoxes()[1].owner, kNoWindow);

        ui.Type(d, kSettingsKeyField, "secret");
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_FALSE(ui.Window(dialog).open);
    EXPECT_EQ(FileText(), "0desu 0desu 0desu 0desu secret /media/floppy/");
}

TEST_F(SettingsDialogTest, CancelWithoutAFileAndErrorNoticesOffStaysOpenSilently) {
    Run([&](WindowHandle d) {
        ui.Click(d, kErrorSwitchButton);
        EXPECT_EQ(ui.GetText(d, kErrorSwitchButton), "OFF");
        EXPECT_EQ(app.settings.errorNotices, Switch::kOff) << "in force at once";
        ui.Click(d, kSettingsCancelButton);
        EXPECT_TRUE(ui.IsOpen(d));
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_FALSE(FileExists(SettingsFilePath()));
}

TEST_F(SettingsDialogTest, NothingTypedWithTheKeyOnIsSavedAsTypedAndReadsOffNextTime) {
    app.settings.settingsKey = "old";
    Run([&](WindowHandle d) {
        ui.Type(d, kSettingsKeyField, "nothing");
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(FileText(), "0desu 0desu 0desu 0desu nothing /media/floppy/");
    Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kKeySwitchButton), "OFF");
        EXPECT_EQ(ui.GetText(d, kSettingsKeyField), "nothing");
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(app.settings.keyEnabled, Switch::kOff);
    EXPECT_EQ(FileText(), "0desu 0desu 0desu 1desu nothing /media/floppy/");
}

TEST_F(SettingsDialogTest, KeyTypedWhileTheKeyIsOffIsSavedOffAndReadsOnNextTime) {
    app.settings.settingsKey = "nothing";
    Run([&](WindowHandle d) {
        ui.Type(d, kSettingsKeyField, "k3y");
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(FileText(), "0desu 0desu 0desu 1desu k3y /media/floppy/");
    Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kKeySwitchButton), "ON");
        ui.Click(d, kKeySwitchButton);
        EXPECT_EQ(ui.GetText(d, kKeySwitchButton), "OFF");
        EXPECT_EQ(ui.GetText(d, kSettingsKeyField), "nothing");
        EXPECT_EQ(app.settings.settingsKey, "nothing");
        ui.Click(d, kKeySwitchButton);
        EXPECT_EQ(ui.GetText(d, kKeySwitchButton), "ON");
        EXPECT_EQ(ui.GetText(d, kSettingsKeyField), "");
        EXPECT_EQ(app.settings.settingsKey, "nothing") << "the key changes only at OK";
        ui.Click(d, kSettingsCancelButton);
    });
    EXPECT_EQ(app.settings.settingsKey, "k3y") << "Cancel reads the file back";
    EXPECT_EQ(app.settings.keyEnabled, Switch::kOff);
}

TEST_F(SettingsDialogTest, EmptyFloppyFieldIsTakenAsTheDefaultRoot) {
    app.settings.settingsKey = "k";
    const WindowHandle dialog = Run([&](WindowHandle d) {
        ui.Type(d, kFloppyRootField, "");
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kEmptyFloppy});
    EXPECT_EQ(ui.MessageBoxes()[0].owner, dialog);
    EXPECT_FALSE(ui.Window(dialog).open);
    EXPECT_EQ(FileText(), "0desu 0desu 0desu 0desu k /media/floppy/");
}

TEST_F(SettingsDialogTest, RecoveryVolumesAreACountOrRefused) {
    app.settings.settingsKey = "k";
    const WindowHandle dialog = Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kRecoveryVolumesField), "0");
        ui.Type(d, kRecoveryVolumesField, "40000");
        ui.Click(d, kSettingsOkButton);
        EXPECT_TRUE(ui.IsOpen(d));
        ui.Type(d, kRecoveryVolumesField, "04");
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "回復ファイルの数は 0 から 32768 までの数字で記入して下さい。"});
    EXPECT_FALSE(ui.Window(dialog).open);
    EXPECT_EQ(FileText(), "0desu 0desu 0desu 0desu k /media/floppy/ 4");
}

TEST_F(SettingsDialogTest, EmptyKeyAndFloppyMessagesShowEvenWithNoticesOff) {
    app.settings.errorNotices = Switch::kOff;
    app.settings.guideNotices = Switch::kOff;
    Run([&](WindowHandle d) {
        ui.Click(d, kSettingsOkButton);
        ui.Type(d, kSettingsKeyField, "k");
        ui.Type(d, kFloppyRootField, "");
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kEmptyKey, kEmptyFloppy}));
}

TEST_F(SettingsDialogTest, FieldsAreCutToTheirWidths) {
    Run([&](WindowHandle d) {
        ui.Type(d, kSettingsKeyField, std::string(300, 'k'));
        ui.Type(d, kFloppyRootField, "/" + std::string(5000, 'r'));
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(app.settings.settingsKey, std::string(255, 'k'));
    EXPECT_EQ(app.settings.floppyRoot, "/" + std::string(kFloppyRootWidth - 1, 'r'));
}

// A removable medium mounts under a long path that may hold spaces; the
// field takes it whole, beyond the 254 bytes of the other fields.
TEST_F(SettingsDialogTest, FloppyRootTakesALongPathWithSpaces) {
    const std::string root = "/run/media/someone/" + std::string(300, 'x') + " MY USB/";
    Run([&](WindowHandle d) {
        ui.Type(d, kSettingsKeyField, "nothing");
        ui.Type(d, kFloppyRootField, root);
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(app.settings.floppyRoot, root);
    SettingsRecord fromFile;
    ASSERT_EQ(LoadSettings(fromFile, posix), SettingsIoResult::kDone);
    EXPECT_EQ(fromFile.floppyRoot, root);
    EXPECT_NE(FileText().find("x\xffsMY\xffsUSB/"), std::string::npos);
    Run([&](WindowHandle d) { EXPECT_EQ(ui.GetText(d, kFloppyRootField, SIZE_MAX), root); });
}

TEST_F(SettingsDialogTest, TheFloppyRootIsBrowsedForAndSavedByOk) {
    Run([&](WindowHandle d) {
        ui.Type(d, kSettingsKeyField, "nothing");
        ui.Click(d, kFloppyRootBrowseButton);  // cancelled: the field stays
        EXPECT_EQ(ui.GetText(d, kFloppyRootField, SIZE_MAX), app.settings.floppyRoot);
        ui.AnswerNextChooseFolder("/media/usb stick");
        ui.Click(d, kFloppyRootBrowseButton);
        EXPECT_EQ(ui.GetText(d, kFloppyRootField, SIZE_MAX), "/media/usb stick/");
        ui.Click(d, kSettingsOkButton);
    });
    EXPECT_EQ(app.settings.floppyRoot, "/media/usb stick/");
}

TEST_F(SettingsDialogTest, OddSwitchValueShowsOnAndTurnsOnAtTheFirstPress) {
    app.settings.compressAlways = Switch::kUnstated;
    app.settings.guideNotices = Switch::kOff;
    Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kCompressSwitchButton), "ON");
        EXPECT_EQ(ui.GetText(d, kGuideSwitchButton), "OFF");
        ui.Click(d, kCompressSwitchButton);
        EXPECT_EQ(ui.GetText(d, kCompressSwitchButton), "ON");
        EXPECT_EQ(app.settings.compressAlways, Switch::kOn);
        ui.Click(d, kCompressSwitchButton);
        EXPECT_EQ(ui.GetText(d, kCompressSwitchButton), "OFF");
    });
}

TEST_F(SettingsDialogTest, NavigatorWrapsAndPageThreeDiffersByDirection) {
    Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kSettingsNavigatorText, 1000), SettingsNavigatorText(1, true));
        ui.Click(d, kSettingsBackButton);
        EXPECT_EQ(app.settingsPage, kSettingsPages);
        ui.Click(d, kSettingsForwardButton);
        EXPECT_EQ(app.settingsPage, 1);
        ui.Click(d, kSettingsForwardButton);
        ui.Click(d, kSettingsForwardButton);
        const std::string forward = ui.GetText(d, kSettingsNavigatorText, 1000);
        ui.Click(d, kSettingsForwardButton);
        ui.Click(d, kSettingsBackButton);
        const std::string back = ui.GetText(d, kSettingsNavigatorText, 1000);
        EXPECT_EQ(app.settingsPage, 3);
        EXPECT_EQ(back, forward + "\n圧縮作業について詳しくはヘルプを参照して下さい。");
        ui.Click(d, kSettingsForwardButton);  // page 4, then leave
    });
    Run([&](WindowHandle d) {
        EXPECT_EQ(app.settingsPage, 1);
        ui.Click(d, kSettingsForwardButton);
        EXPECT_EQ(ui.GetText(d, kSettingsNavigatorText, 1000), SettingsNavigatorText(2, true));
    });
}

// A split to the floppy root writes its recovery volumes too, on the disks
// after the last piece; the page must not tell the user otherwise.
TEST_F(SettingsDialogTest, RecoveryPageSaysFloppySplitsMakeVolumes) {
    Run([&](WindowHandle d) {
        ui.Click(d, kSettingsBackButton);
        ASSERT_EQ(app.settingsPage, kSettingsPages);
        const std::string page = ui.GetText(d, kSettingsNavigatorText, 1000);
        EXPECT_NE(page.find("■回復ファイル■"), std::string::npos) << page;
        EXPECT_EQ(page.find("フロッピーへの分割では作りません"), std::string::npos) << page;
        EXPECT_NE(
            page.find("フロッピーへの分割では、最後の分割ファイルの次のディスクから作ります。"),
            std::string::npos)
            << page;
    });
}

class SettingsFailureTest : public UiFixture {
  protected:
    SettingsFailureTest() {
        app.mainWindow = ui.CreateMainWindow(MainWindowClass(), {});
        app.settings.settingsKey = "k";
    }
    WindowHandle Press(int button) {
        ui.OnNextModal(kSettingsDialog, [&](WindowHandle d) { ui.Click(d, button); });
        RunSettingsDialog(ui, app, app.mainWindow);
        return ui.NewestDialog(kSettingsDialog);
    }
};

TEST_F(SettingsFailureTest, OkShowsEverySaveFailureInOrderAndStaysOpen) {
    file.saveFailures = {SettingsIoResult::kWriteFailed, SettingsIoResult::kCloseFailed};
    const WindowHandle dialog = Press(kSettingsOkButton);
    EXPECT_EQ(ui.Window(dialog).result, kLeftOpenByScript);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"書き込みエラーが発生しました。",
                                                    "ファイルをクローズできません。"}));
    EXPECT_EQ(ui.MessageBoxes()[0].owner, dialog);

    ui.ClearMessageBoxes();
    file.saveFailures = {SettingsIoResult::kOpenFailed};
    Press(kSettingsOkButton);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"ファイルがオープンできません。"});
    EXPECT_EQ(ui.MessageBoxes()[0].owner, kNoWindow);

    ui.ClearMessageBoxes();
    app.settings.errorNotices = Switch::kOff;
    Press(kSettingsOkButton);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(SettingsFailureTest, TheFileAndTheReasonStandUnderTheFirstFailureOnly) {
    file.failureDetail = {"/home/u/.config/cleavix/cleavixset", ENOSPC};
    file.saveFailures = {SettingsIoResult::kWriteFailed, SettingsIoResult::kCloseFailed};
    Press(kSettingsOkButton);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "書き込みエラーが発生しました。\n"
                              "/home/u/.config/cleavix/cleavixset: No space left on device",
                              "ファイルをクローズできません。"}));

    ui.ClearMessageBoxes();
    file.exists = true;
    file.loadResult = SettingsIoResult::kReadFailed;
    file.failureDetail = {"/home/u/.config/cleavix/cleavixset", EIO};
    Press(kSettingsCancelButton);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"読みこみエラーです。\n"
                                                   "/home/u/.config/cleavix/cleavixset: "
                                                   "Input/output error"});
}

// A failure names its file even without a reason the user would act on: a
// missing file (the first run) or a text too long to read back.
TEST_F(SettingsFailureTest, AFailureWithAFileNamesItWhateverItsReason) {
    file.exists = true;
    file.loadResult = SettingsIoResult::kOpenFailed;
    file.failureDetail = {"/home/u/.config/cleavix/cleavixset", ENOENT};
    Press(kSettingsCancelButton);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"ファイルが開けません。\n"
                                                   "/home/u/.config/cleavix/cleavixset: "
                                                   "No such file or directory"});

    ui.ClearMessageBoxes();
    file.failureDetail = {"/home/u/.config/cleavix/cleavixset", 0};
    file.saveFailures = {SettingsIoResult::kWriteFailed};
    Press(kSettingsOkButton);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"書き込みエラーが発生しました。\n"
                                                   "/home/u/.config/cleavix/cleavixset"});
}

TEST_F(SettingsFailureTest, CancelReadErrorShowsEvenWithNoticesOff) {
    file.exists = true;
    file.loadResult = SettingsIoResult::kReadFailed;
    app.settings.errorNotices = Switch::kOff;
    const WindowHandle dialog = Press(kSettingsCancelButton);
    EXPECT_EQ(ui.Window(dialog).result, kLeftOpenByScript);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"読みこみエラーです。"});
}

TEST_F(SettingsFailureTest, CancelCloseFailureKeepsTheFileValuesAndTheDialogOpen) {
    file.exists = true;
    file.stored.settingsKey = "from-file";
    file.loadResult = SettingsIoResult::kCloseFailed;
    const WindowHandle dialog = Press(kSettingsCancelButton);
    EXPECT_EQ(ui.Window(dialog).result, kLeftOpenByScript);
    EXPECT_EQ(app.settings.settingsKey, "from-file");
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"ファイルをクローズできません。"});
    EXPECT_EQ(ui.MessageBoxes()[0].owner, dialog);
}

}  // namespace
}  // namespace cleavix
