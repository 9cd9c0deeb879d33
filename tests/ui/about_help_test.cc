// The help page, the about box and its home page button.
#include "common/translation.h"
#include "resources/resource_ids.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"
#include "ui/about_box.h"
#include "ui/help.h"

namespace cleavix {
namespace {

constexpr const char* kHelpFailed =
    "起動に失敗しました。\nHelp.htmlがあるか確認して下さい。\n"
    "もし無いならば、Cleavixをインストールし直して下さい。";

class AboutHelpTest : public UiFixture {
  protected:
    AboutHelpTest() {
        app.mainWindow = ui.CreateMainWindow(MainWindowClass(), {});
        app.dataDir = dir.path();
    }
    TempFolder dir;
};

TEST_F(AboutHelpTest, HelpWithoutItsFileSaysSoOverTheMainWindow) {
    ShowHelp(ui, app);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, std::string(kHelpFailed) + "\n" + (dir / "Help.html"));
    EXPECT_EQ(ui.MessageBoxes()[0].owner, app.mainWindow);
    EXPECT_TRUE(ui.IsOpen(app.mainWindow));
}

TEST_F(AboutHelpTest, HelpIsHandedToTheViewerAndFailsWhenNoViewerStarts) {
    WriteBytes(dir / "Help.html", "<html></html>");
    ShowHelp(ui, app);
    EXPECT_EQ(ui.OpenedDocuments(), std::vector<std::string>{dir / "Help.html"});
    EXPECT_TRUE(ui.MessageBoxes().empty());

    ui.SetOpenerStarts(false);
    ShowHelp(ui, app);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{std::string(kHelpFailed) + "\n" + (dir / "Help.html")});
}

TEST_F(AboutHelpTest, HelpIsThePageOfTheProgramsLanguage) {
    WriteBytes(dir / "Help.html", "<html lang=\"ja\"></html>");
    WriteBytes(dir / "Help.en.html", "<html lang=\"en\"></html>");
    UseLanguage("en", dir.path());
    ShowHelp(ui, app);
    UseLanguage("ja", dir.path());
    ShowHelp(ui, app);
    EXPECT_EQ(ui.OpenedDocuments(),
              (std::vector<std::string>{dir / "Help.en.html", dir / "Help.html"}));
}

TEST_F(AboutHelpTest, HelpFailsEvenWithNoticesOff) {
    app.settings.errorNotices = Switch::kOff;
    app.settings.guideNotices = Switch::kOff;
    ShowHelp(ui, app);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{std::string(kHelpFailed) + "\n" + (dir / "Help.html")});
}

TEST_F(AboutHelpTest, AboutBoxClosesOnlyByItsOkButton) {
    ui.SetOpenerStarts(false);
    ui.OnNextModal(kAboutDialog, [&](WindowHandle box) {
        ui.Click(box, kAboutHomePageButton);
        EXPECT_TRUE(ui.IsOpen(box)) << "the box stays open after a failed start";
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, "起動に失敗しました。");
        EXPECT_EQ(ui.MessageBoxes()[0].owner, box);
        ui.SetOpenerStarts(true);
        ui.Click(box, kAboutHomePageButton);
        EXPECT_TRUE(ui.IsOpen(box));
        ui.Click(box, kAboutOkButton);
    });
    RunAboutBox(ui, app, app.mainWindow);
    const WindowHandle box = ui.NewestDialog(kAboutDialog);
    EXPECT_FALSE(ui.Window(box).open);
    EXPECT_EQ(ui.Window(box).result, 0);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.OpenedDocuments(),
              (std::vector<std::string>{"https://example.net/", "https://example.net/"}));
}

}  // namespace
}  // namespace cleavix
