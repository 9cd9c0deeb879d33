// The split dialog's cipher choice and the choices both job dialogs keep for
// their next opening.
#include <sys/stat.h>

#include <optional>

#include "resources/resource_ids.h"
#include "settings/desk_choices.h"
#include "tests/ui/job_fixture.h"
#include "ui/join_dialog.h"
#include "ui/split_dialog.h"
#include "ui/split_texts.h"

namespace cleavix {
namespace {

class DeskChoicesUiTest : public JobFixture {
  protected:
    DeskChoicesUiTest() {
        app.settings.compressAlways = Switch::kOff;
        app.choicesPath = config / kDeskChoicesFileName;
        app.requestAdmitted = [this](const JobRequest& request) { admitted = request; };
    }
    void RunSplit(std::function<void(WindowHandle)> script) {
        ui.OnNextModal(kSplitDialog, script);
        RunSplitDialog(ui, app, app.mainWindow);
    }
    void RunJoin(std::function<void(WindowHandle)> script) {
        ui.OnNextModal(kJoinDialog, script);
        RunJoinDialog(ui, app, app.mainWindow);
    }
    // Splits the file f in pieces of 1 KB with the dialog as it stands.
    void SplitF(WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d));
    }

    TempFolder config;
    std::optional<JobRequest> admitted;
};

TEST_F(DeskChoicesUiTest, TheCipherIsChosenOnlyForAPasswordAndReachesTheRequest) {
    WriteBytes(dir / "f", PatternBytes(2500));
    RunSplit([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kCipherButton), kCipherAgeText);
        EXPECT_FALSE(ui.IsEnabled(d, kCipherButton));
        ui.Click(d, kCipherButton);  // greyed: takes no click
        EXPECT_EQ(ui.GetText(d, kCipherButton), kCipherAgeText);

        ui.Click(d, kPasswordButton);
        EXPECT_TRUE(ui.IsEnabled(d, kCipherButton));
        ui.Click(d, kCipherButton);
        EXPECT_EQ(ui.GetText(d, kCipherButton), kCipherKeystreamText);
        ui.Click(d, kCipherButton);
        EXPECT_EQ(ui.GetText(d, kCipherButton), kCipherAgeText);
        ui.Click(d, kPasswordButton);
        EXPECT_FALSE(ui.IsEnabled(d, kCipherButton));
        ui.Click(d, kPasswordButton);
        ui.Type(d, kSplitPasswordField, "secret");
        SplitF(d);
    });
    ASSERT_TRUE(admitted.has_value());
    EXPECT_FALSE(admitted->noPassword);
    EXPECT_EQ(admitted->cipher, Cipher::kAge) << "the standard cipher by default";

    admitted.reset();
    TempFolder other;
    WriteBytes(other / "f", PatternBytes(2500));
    RunSplit([&](WindowHandle d) {
        ui.Type(d, kSplitPasswordField, "secret");  // the password switch is kept on
        ui.Click(d, kCipherButton);
        ui.Drop(d, {other / "f"});
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
    });
    ASSERT_TRUE(admitted.has_value());
    EXPECT_EQ(admitted->cipher, Cipher::kKeystream);
}

TEST_F(DeskChoicesUiTest, ASplitsChoicesComeBackButNeitherPasswordNorSeed) {
    WriteBytes(dir / "f", PatternBytes(2500));
    TempFolder pieces;
    RunSplit([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kPieceSizeField), "");
        ui.AnswerNextChooseFolder(pieces.path());
        ui.Click(d, kDestinationBrowseButton);
        ui.Click(d, kPasswordButton);
        ui.Type(d, kSplitPasswordField, "hunter22");
        ui.Click(d, kCipherButton);
        ui.Click(d, kScrambleButton);
        ui.Type(d, kSeedField, "seedname");
        ui.Type(d, kSplitRecoveryField, "1");
        SplitF(d);
    });
    ASSERT_TRUE(FileExists(pieces / "info.set"));
    const std::string kept = ReadBytes(app.choicesPath);
    EXPECT_EQ(kept.find("hunter22"), std::string::npos);
    EXPECT_EQ(kept.find("seedname"), std::string::npos);
    EXPECT_EQ(config.Names(), std::vector<std::string>{kDeskChoicesFileName});

    app.choices = DeskChoices{};  // the next opening reads the file, not memory
    RunSplit([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kPieceSizeField), "1");
        EXPECT_EQ(ui.GetText(d, kDestinationButton, 1000), pieces.path());
        EXPECT_EQ(ui.GetText(d, kPasswordButton), kPasswordOn);
        EXPECT_EQ(ui.GetText(d, kSplitPasswordField), "");
        EXPECT_TRUE(ui.IsEnabled(d, kCipherButton));
        EXPECT_EQ(ui.GetText(d, kCipherButton), kCipherKeystreamText);
        EXPECT_EQ(ui.GetText(d, kScrambleButton), kNamesOn);
        EXPECT_EQ(ui.GetText(d, kSeedField), "");
        EXPECT_EQ(ui.GetText(d, kSplitRecoveryField), "1");
        EXPECT_EQ(ui.DialogFolder(), pieces.path());
        // The round of places still holds the source's folder and the floppy.
        ui.Click(d, kDestinationButton);
        EXPECT_EQ(ui.GetText(d, kDestinationButton), kSameFolderText);
        ui.Click(d, kSplitCancelButton);
    });
}

TEST_F(DeskChoicesUiTest, AKeptFolderThatIsGoneAndABrokenFileOpenAsTheFirstTime) {
    WriteBytes(app.choicesPath, "destination=folder\npiecesFolder=" + (dir / "gone/") +
                                    "\nlastFolder=" + (dir / "gone/") +
                                    "\nencrypt=maybe\npieceSizeKB=-1\n");
    app.settings.recoveryVolumes = 3;
    RunSplit([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kDestinationButton), kSameFolderText);
        EXPECT_EQ(ui.GetText(d, kPasswordButton), kPasswordOff);
        EXPECT_EQ(ui.GetText(d, kPieceSizeField), "");
        EXPECT_EQ(ui.GetText(d, kSplitRecoveryField), "3");
        EXPECT_EQ(ui.DialogFolder(), "");
        ui.Click(d, kSplitCancelButton);
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(DeskChoicesUiTest, ChosenFilesSetWhereTheFileDialogsOpen) {
    mkdir((dir / "sub").c_str(), 0700);
    WriteBytes(dir / "sub/a", "a");
    RunSplit([&](WindowHandle d) {
        ui.AnswerNextOpenFiles({dir / "sub/a"});
        ui.Click(d, kSplitAddButton);
        EXPECT_EQ(ui.DialogFolder(), dir / "sub/");
        ui.Click(d, kSplitCancelButton);
    });
    // Kept only with a job: a dialog closed without one leaves the file alone.
    EXPECT_FALSE(FileExists(app.choicesPath));
}

TEST_F(DeskChoicesUiTest, TheJoinOffersTheOutputFolderItWasLastGiven) {
    WriteBytes(dir / "f", PatternBytes(2500));
    RunSplit([&](WindowHandle d) { SplitF(d); });
    TempFolder out;
    RunJoin([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kJoinOutputField), "");
        ui.Type(d, kSetPathField, dir / "info.set");
        ui.Type(d, kJoinOutputField, out.path());
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_EQ(ReadBytes(out / "f"), PatternBytes(2500));
    app.choices = DeskChoices{};
    RunJoin([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kJoinOutputField, 1000), out.path());
        ui.Click(d, kJoinCancelButton);
    });
    // The split's choices are still there beside the join's.
    EXPECT_EQ(LoadDeskChoices(files, app.choicesPath).pieceSizeKB, 1);
}

}  // namespace
}  // namespace cleavix
