// Start-up, the launch timer, the menu, drops and Enter on the main window.
#include "ui/main_window.h"

#include "resources/resource_ids.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"
#include "ui/help.h"
#include "ui/startup.h"

namespace cleavix {
namespace {

class MainWindowTest : public UiFixture {
  protected:
    // Starts the program; script acts as the user while the loop runs.
    int Start(std::vector<std::string> arguments, std::function<void(WindowHandle)> script) {
        ui.OnMessageLoop([this, script] {
            script(ui.MainWindow());
            ui.DestroyWindow(ui.MainWindow());
        });
        return RunProgram(ui, app, arguments);
    }
    TempFolder dir;
};

TEST_F(MainWindowTest, StartsWithTheDefaultsAndTellsOfAMissingSettingsFile) {
    int exitCode = Start({}, [&](WindowHandle main) {
        EXPECT_TRUE(ui.Window(main).shown);
        EXPECT_EQ(ui.TimerPeriod(main, kLaunchTimer), kLaunchDelayMs);
        EXPECT_TRUE(ui.FireTimer(main, kLaunchTimer));
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(splitOpened.empty());
    EXPECT_TRUE(joinOpened.empty());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              "設定ファイルが開けません。\nまず初めに設定をして下さい。");
    EXPECT_EQ(ui.MessageBoxes()[0].owner, kNoWindow);
    EXPECT_EQ(ui.MessageBoxes()[0].caption, "Cleavix");
    EXPECT_EQ(app.settings.settingsKey, "");
    EXPECT_EQ(app.settings.floppyRoot, "/media/floppy/");
    EXPECT_EQ(app.settings.keyEnabled, Switch::kOff);
}

TEST_F(MainWindowTest, SettingsReadAndCloseFailuresEndTheProgramWithExitCode1) {
    struct Case {
        SettingsIoResult result;
        const char* text;
        bool ownedByMainWindow;
    };
    const Case cases[] = {
        {SettingsIoResult::kReadFailed, "読みこみエラーです。", false},
        {SettingsIoResult::kCloseFailed, "ファイルをクローズできません。", true},
    };
    for (const Case& c : cases) {
        HeadlessWindowSystem fresh;
        file.exists = true;
        file.loadResult = c.result;
        bool looped = false;
        fresh.OnMessageLoop([&] { looped = true; });
        EXPECT_EQ(RunProgram(fresh, app, {}), 1);
        EXPECT_FALSE(looped);
        ASSERT_EQ(fresh.MessageBoxes().size(), 1u);
        EXPECT_EQ(fresh.MessageBoxes()[0].text, c.text);
        EXPECT_EQ(fresh.MessageBoxes()[0].owner,
                  c.ownedByMainWindow ? fresh.MainWindow() : kNoWindow);
    }
}

TEST_F(MainWindowTest, LaunchTimerOpensTheJoinOnceForASetFile) {
    file.exists = true;
    WriteBytes(dir / "INFO.SET", "x");
    Start({dir / "INFO.SET"}, [&](WindowHandle main) {
        EXPECT_TRUE(ui.FireTimer(main, kLaunchTimer));
        EXPECT_FALSE(ui.FireTimer(main, kLaunchTimer)) << "the timer stops at its first firing";
    });
    ASSERT_EQ(joinOpened.size(), 1u);
    EXPECT_EQ(joinOpened[0], ui.MainWindow());
    EXPECT_EQ(app.launch.path, dir / "INFO.SET");
    EXPECT_TRUE(splitOpened.empty());
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(MainWindowTest, LaunchWaitsWhileAModalWindowIsInFront) {
    // The start-up message is up when the timer fires: no dialog over it.
    WriteBytes(dir / "info.set", "x");
    ui.OnMessageBox([&](const RecordedMessageBox&) {
        EXPECT_TRUE(ui.FireTimer(ui.MainWindow(), kLaunchTimer));
        EXPECT_TRUE(joinOpened.empty());
    });
    // A dialog opened from the menu within the first second: the timer
    // fires in its loop and waits too.
    app.openSplit = [&](WindowSystem&, WindowHandle owner) {
        splitOpened.push_back(owner);
        ui.FireTimer(ui.MainWindow(), kLaunchTimer);
        ui.Drop(ui.MainWindow(), {dir / "info.set"});
        ui.Command(ui.MainWindow(), kAboutCommand);
    };
    Start({dir / "info.set"}, [&](WindowHandle main) {
        ui.OnMessageBox(nullptr);
        EXPECT_TRUE(joinOpened.empty());
        ui.Command(main, kSplitCommand);
        EXPECT_TRUE(joinOpened.empty()) << "no second dialog in front of the split";
        EXPECT_TRUE(ui.ModalLog().empty()) << "nor the about box";
        EXPECT_TRUE(ui.FireTimer(main, kLaunchTimer));
        EXPECT_EQ(joinOpened.size(), 1u) << "the launch opens once the front window has gone";
        EXPECT_FALSE(ui.FireTimer(main, kLaunchTimer));
    });
    EXPECT_EQ(splitOpened.size(), 1u);
    EXPECT_EQ(joinOpened.size(), 1u);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

TEST_F(MainWindowTest, LaunchTimerOpensTheSplitForOtherFiles) {
    file.exists = true;
    Start({dir / "a b.txt", dir / "c.txt"},
          [&](WindowHandle main) { ui.FireTimer(main, kLaunchTimer); });
    EXPECT_EQ(splitOpened.size(), 1u);
    EXPECT_EQ(app.launch.arguments, (std::vector<std::string>{dir / "a b.txt", dir / "c.txt"}));
}

TEST_F(MainWindowTest, DropsOpenTheirDialogAndTheFirstItemDecidesWhich) {
    file.exists = true;
    Start({}, [&](WindowHandle main) {
        ui.Drop(main, {dir / "info.set", dir / "other.txt"});
        EXPECT_EQ(joinOpened.size(), 1u);
        EXPECT_EQ(app.launch.path, dir / "info.set");
        ui.Drop(main, {dir / "INFO.SET"});
        ui.Drop(main, {dir.path()});
        EXPECT_EQ(splitOpened.size(), 2u);
        EXPECT_EQ(app.launch.state, kLaunchDropped);
        EXPECT_EQ(app.launch.path, dir.path());
        // The split takes every item of a drop.
        ui.Drop(main, {dir / "a", dir / "info.set"});
        EXPECT_EQ(app.launch.dropped, (std::vector<std::string>{dir / "a", dir / "info.set"}));
        ui.Drop(main, {});
    });
    EXPECT_EQ(joinOpened.size(), 1u);
    EXPECT_EQ(splitOpened.size(), 3u);
}

TEST_F(MainWindowTest, MenuCommandsOpenTheirDialogs) {
    file.exists = true;
    Start({}, [&](WindowHandle main) {
        ui.Command(main, kSplitCommand);
        ui.Command(main, kJoinCommand);
        ui.Command(main, kSettingsCommand);
        ui.Command(main, kAboutCommand);
        ui.Command(main, 40099);
    });
    EXPECT_EQ(splitOpened.size(), 1u);
    EXPECT_EQ(joinOpened.size(), 1u);
    EXPECT_EQ(ui.ModalLog(), (std::vector<int>{kSettingsDialog, kAboutDialog}));
    EXPECT_EQ(ui.Window(ui.NewestDialog(kSettingsDialog)).owner, ui.MainWindow());
    EXPECT_EQ(ui.Window(ui.NewestDialog(kAboutDialog)).owner, ui.MainWindow());
}

TEST_F(MainWindowTest, JobCommandsOpenNothingWithoutTheirDialogs) {
    file.exists = true;
    app.openSplit = nullptr;
    app.openJoin = nullptr;
    Start({}, [&](WindowHandle main) {
        ui.Command(main, kSplitCommand);
        ui.Command(main, kJoinCommand);
    });
    EXPECT_TRUE(ui.ModalLog().empty());
}

TEST_F(MainWindowTest, EnterShowsTheLogoStoryEachTime) {
    file.exists = true;
    Start({}, [&](WindowHandle main) {
        ui.PressKey(main, Key::kEnter);
        ui.PressKey(main, Key::kOther);
        ui.PressKey(main, Key::kEscape);
        ui.PressKey(main, Key::kEnter);
    });
    const auto boxes = ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const RecordedMessageBox& box : boxes) {
        EXPECT_EQ(box.caption, "ロゴについて");
        EXPECT_EQ(box.text, LogoStoryText());
        EXPECT_EQ(box.owner, ui.MainWindow());
        EXPECT_EQ(box.buttons, MessageButtons::kOk);
    }
}

}  // namespace
}  // namespace cleavix
