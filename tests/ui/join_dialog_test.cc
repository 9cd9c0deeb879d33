// The join dialog: loading set files, the password lock, the job's total,
// drops, a rebuild into a chosen folder, and a real encrypted round trip
// through both dialogs.
#include "ui/join_dialog.h"

#include <cstdlib>

#include "engine/messages.h"
#include "engine/piece_names.h"
#include "engine/set_file.h"
#include "platform/testing/faulty_file_system.h"
#include "resources/resource_ids.h"
#include "tests/ui/job_fixture.h"
#include "ui/split_dialog.h"
#include "workers/job_runner.h"

namespace cleavix {
namespace {

class JoinDialogTest : public JobFixture {
  protected:
    void Run(std::function<void(WindowHandle)> script) {
        ui.OnNextModal(kJoinDialog, script);
        RunJoinDialog(ui, app, app.mainWindow);
    }
    void WriteSet(const std::string& folder, bool numbered, bool plain, const std::string& seed) {
        SetFileRecord record;
        record.fileName = "original.bin";
        record.seedName = seed;
        record.numberedNames = numbered;
        record.noPassword = plain;
        WriteBytes(folder + "info.set", BuildSetText(record));
    }
    JoinDialogState state;
};

TEST_F(JoinDialogTest, LoadLocksThePasswordForAPlainSet) {
    WriteSet(dir.path(), true, true, "no");
    Run([&](WindowHandle d) {
        state.dialog = d;
        LoadSetForJoin(ui, app, state, dir / "info.set");
        EXPECT_TRUE(ui.IsReadOnly(d, kJoinPasswordField));

        TempFolder other;
        WriteSet(other.path(), true, false, "no");
        LoadSetForJoin(ui, app, state, other / "info.set");
        EXPECT_FALSE(ui.IsReadOnly(d, kJoinPasswordField));

        // Plain by its set file, an age file by its first piece.
        TempFolder age;
        WriteSet(age.path(), true, true, "no");
        WriteBytes(age / "data1", "age-encryption.org/v1\n-> scrypt");
        LoadSetForJoin(ui, app, state, age / "info.set");
        EXPECT_FALSE(ui.IsReadOnly(d, kJoinPasswordField));
    });
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(JoinDialogTest, FailedLoadKeepsTheLastLoadAndSaysWhyWhileErrorsAreOn) {
    WriteSet(dir.path(), true, true, "no");
    Run([&](WindowHandle d) {
        state.dialog = d;
        LoadSetForJoin(ui, app, state, dir / "info.set");
        LoadSetForJoin(ui, app, state, dir / "gone/info.set");
        EXPECT_TRUE(ui.IsReadOnly(d, kJoinPasswordField));
        // The file and the system's reason follow the text as a line of their own.
        const std::string missing =
            "ファイルが開けません。\n" + (dir / "gone/info.set") + ": " + DescribeError(ENOENT);
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{missing});
        EXPECT_EQ(ui.MessageBoxes()[0].owner, kNoWindow);
        // A folder opens for reading here, but it is no set file.
        LoadSetForJoin(ui, app, state, dir.path());
        EXPECT_EQ(BoxTexts(),
                  (std::vector<std::string>{missing, "ファイルが開けません。\n" + dir.path() +
                                                         ": " + DescribeError(EISDIR)}));
        EXPECT_TRUE(ui.IsReadOnly(d, kJoinPasswordField));
        app.settings.errorNotices = Switch::kOff;
        LoadSetForJoin(ui, app, state, dir / "gone/info.set");
        EXPECT_EQ(ui.MessageBoxes().size(), 2u);
    });
}

TEST_F(JoinDialogTest, OnlyADroppedInfoSetOrAutoBatIsTaken) {
    WriteSet(dir.path(), true, false, "no");
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "INFO.SET"});
        ui.Drop(d, {dir / "info.set.bak"});
        EXPECT_EQ(ui.GetText(d, kSetPathField, 4000), "");
        // The batch a split may write in the set file's place names a set too.
        WriteBytes(dir / "auto.bat", "copy /b data1+data2 original.bin");
        ui.Drop(d, {dir / "auto.bat"});
        EXPECT_EQ(ui.GetText(d, kSetPathField, 4000), dir / "auto.bat");
        EXPECT_TRUE(ui.IsReadOnly(d, kJoinPasswordField));
        ui.Drop(d, {dir / "info.set", dir / "other"});
        EXPECT_EQ(ui.GetText(d, kSetPathField, 4000), dir / "info.set");
        EXPECT_FALSE(ui.IsReadOnly(d, kJoinPasswordField));
        ui.Click(d, kCautionButton);
        ui.Click(d, kJoinForwardButton);
        EXPECT_EQ(ui.GetText(d, kJoinNavigatorText, 4000), JoinNavigatorText(2));
        ui.Click(d, kJoinBackButton);
        EXPECT_EQ(ui.GetText(d, kJoinNavigatorText, 4000), JoinNavigatorText(1));
    });
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    // The caution says what the join checks now, not that the password
    // goes unchecked.
    const std::string caution = ui.MessageBoxes()[0].text;
    for (const char* fact :
         {"info.sha256", "SHA-256", "パスワードが合っているかを確かめます", "回復ボリューム",
          "ほかのソフトを使わずに", "作りかけのファイルを残さず", "分割ファイルはすべて残します",
          "記録されたとおりのものだけ", "標準 (age)", "互換", "中身を守るものではありません",
          "元のファイルの長さは隠しません"}) {
        EXPECT_NE(caution.find(fact), std::string::npos) << fact;
    }
    EXPECT_EQ(ui.MessageBoxes()[0].owner, ui.NewestDialog(kJoinDialog));
}

// The set's pieces and the first one's size give the join's "piece n of
// N" under its status.
TEST_F(JoinDialogTest, TheProgressTickNamesThePieceOfTheSet) {
    WriteSet(dir.path(), true, true, "no");
    WriteBytes(dir / "data1", std::string(1000, 'a'));
    WriteBytes(dir / "data2", std::string(1000, 'b'));
    WriteBytes(dir / "data3", std::string(500, 'c'));
    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        state.dialog = d;
        ASSERT_TRUE(LoadSetForJoin(ui, app, state, dir / "info.set"));
        EXPECT_EQ(state.setPieces, 3);
        EXPECT_EQ(state.setPieceBytes, 1000);
        ui.Click(d, kJoinStartButton);
        while (!ui.HasPendingUiCalls() && JobIsRunning()) std::this_thread::yield();
        ASSERT_TRUE(JobIsRunning());
        ASSERT_TRUE(ui.FireTimer(d, kProgressTimer));
        const std::string status = ui.GetText(d, kJoinStatusText, 1000);
        EXPECT_NE(status.find('\n'), std::string::npos) << status;
        EXPECT_EQ(status.substr(status.size() - std::string("/3 個目").size()), "/3 個目")
            << status;
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_EQ(ReadBytes(dir / "original.bin"),
              std::string(1000, 'a') + std::string(1000, 'b') + std::string(500, 'c'));
}

TEST_F(JoinDialogTest, ALoadDuringAJobLeavesTheJobsTotalAlone) {
    WriteSet(dir.path(), true, true, "no");
    WriteBytes(dir / "data1", std::string(300, 'a'));
    TempFolder other;
    WriteSet(other.path(), true, true, "no");
    WriteBytes(other / "data1", std::string(999, 'b'));
    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        ui.Click(d, kJoinStartButton);
        while (!ui.HasPendingUiCalls() && JobIsRunning()) std::this_thread::yield();
        ASSERT_TRUE(JobIsRunning());
        ui.Drop(d, {other / "info.set"});
        EXPECT_EQ(app.progress.totalBytes, 300);
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_EQ(ReadBytes(dir / "original.bin"), std::string(300, 'a'));
}

// A set on a read-only disc: the user picks where the joined file goes,
// and a cancelled chooser starts nothing.
TEST_F(JoinDialogTest, ASetFolderThatCannotBeWrittenJoinsIntoAChosenFolder) {
    WriteSet(dir.path(), true, true, "no");
    WriteBytes(dir / "data1", std::string(300, 'a'));
    FaultyFileSystem readOnly(files);
    readOnly.Arm({FaultOp::kWriteAccess, dir.path(), 1, 0, EROFS});
    app.files = &readOnly;
    TempFolder chosen;
    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        state.dialog = d;
        EXPECT_EQ(StartJoin(ui, app, state), 1);  // cancelled
        EXPECT_FALSE(JobIsRunning());
        ui.AnswerNextChooseFolder(chosen.path().substr(0, chosen.path().size() - 1));
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_EQ(ui.ChooseFolderRequests(), 2);
    EXPECT_EQ(ReadBytes(chosen / "original.bin"), std::string(300, 'a'));
    EXPECT_FALSE(FileExists(dir / "original.bin"));
    const std::vector<RecordedMessageBox> boxes = ui.MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(
        boxes.front().text,
        "このフォルダには書き込めません。\n結合したファイルを保存するフォルダを選んでください。\n" +
            dir.path() + ": Read-only file system");
}

// The output folder field, typed or browsed, takes the joined file, even
// from a set folder that cannot be written. A folder that already holds
// the name keeps its file: the user picks another, or cancels.
TEST_F(JoinDialogTest, TheOutputFolderFieldTakesTheJoinedFile) {
    WriteSet(dir.path(), true, true, "no");
    WriteBytes(dir / "data1", std::string(300, 'a'));
    FaultyFileSystem readOnly(files);
    readOnly.Arm({FaultOp::kWriteAccess, dir.path(), 1, 0, EROFS});
    app.files = &readOnly;
    TempFolder taken;
    WriteBytes(taken / "original.bin", "mine");
    TempFolder other;
    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        state.dialog = d;
        ui.AnswerNextChooseFolder(taken.path());
        ui.Click(d, kJoinOutputBrowseButton);
        EXPECT_EQ(ui.GetText(d, kJoinOutputField, 1000), taken.path());
        ui.Click(d, kJoinStartButton);  // the chooser cancelled
        EXPECT_FALSE(JobIsRunning());
        ui.AnswerNextChooseFolder(other.path().substr(0, other.path().size() - 1));
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_EQ(ui.ChooseFolderRequests(), 3);
    EXPECT_EQ(ReadBytes(taken / "original.bin"), "mine");
    EXPECT_EQ(ReadBytes(other / "original.bin"), std::string(300, 'a'));
    EXPECT_FALSE(FileExists(dir / "original.bin"));
    const std::vector<RecordedMessageBox> boxes = ui.MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text,
              "結合したファイルと同じ名前のファイルがあります。\n"
              "結合したファイルを保存する別のフォルダを選んでください。\n" +
                  taken.path() + "original.bin: File exists");
}

// With the field empty, a name taken beside the set is asked about too.
TEST_F(JoinDialogTest, ANameTakenBesideTheSetAsksForAnotherFolder) {
    WriteSet(dir.path(), true, true, "no");
    WriteBytes(dir / "data1", std::string(300, 'a'));
    WriteBytes(dir / "original.bin", "mine");
    TempFolder other;
    ui.AnswerNextChooseFolder(other.path());
    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_EQ(ReadBytes(dir / "original.bin"), "mine");
    EXPECT_EQ(ReadBytes(other / "original.bin"), std::string(300, 'a'));
}

// A set with recovery volumes on a read-only disc, a piece lost: the join
// into the chosen folder rebuilds it there and writes nothing beside the set.
TEST_F(JoinDialogTest, ALostPieceOfAReadOnlySetIsRebuiltInTheChosenFolder) {
    if (std::system("command -v par2 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "par2 is not installed";
    const std::string data = PatternBytes(4321, 3);
    WriteBytes(dir / "original.bin", data);
    app.settings.compressAlways = Switch::kOff;
    app.settings.recoveryVolumes = 1;
    ui.OnNextModal(kSplitDialog, [&](WindowHandle d) {
        ui.Drop(d, {dir / "original.bin"});
        ui.Type(d, kPieceSizeField, "2");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
    });
    RunSplitDialog(ui, app, app.mainWindow);
    ASSERT_TRUE(FileExists(dir / "info.vol00+01.par2"));
    ASSERT_EQ(std::remove((dir / "original.bin").c_str()), 0);
    ASSERT_EQ(std::remove((dir / "data2").c_str()), 0);
    const std::vector<std::string> set = dir.Names();

    FaultyFileSystem readOnly(files);
    readOnly.Arm({FaultOp::kWriteAccess, dir.path(), 1, 0, EROFS});
    app.files = &readOnly;
    TempFolder chosen;
    ui.AnswerNextChooseFolder(chosen.path());
    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_EQ(ReadBytes(chosen / "original.bin"), data);
    EXPECT_EQ(chosen.Names(), std::vector<std::string>{"original.bin"});
    EXPECT_EQ(dir.Names(), set);
}

// A failed join leaves the dialog open with its fields, for the user to
// put right and start again; the next success closes it.
TEST_F(JoinDialogTest, AFailedJoinKeepsTheDialogAndItsFields) {
    WriteBytes(dir / "original.bin", PatternBytes(2500));
    app.settings.compressAlways = Switch::kOff;
    ui.OnNextModal(kSplitDialog, [&](WindowHandle d) {
        ui.Drop(d, {dir / "original.bin"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kPasswordButton);
        ui.Type(d, kSplitPasswordField, "right");
        ui.Click(d, kCipherButton);  // the keystream, whose join checks the password
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
    });
    RunSplitDialog(ui, app, app.mainWindow);
    ASSERT_EQ(std::remove((dir / "original.bin").c_str()), 0);
    Run([&](WindowHandle d) {
        ui.Type(d, kSetPathField, dir / "info.set");
        ui.Type(d, kJoinPasswordField, "wrong");
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_TRUE(ui.IsOpen(d)) << "a wrong password leaves the dialog open";
        EXPECT_FALSE(ui.TimerArmed(d, kProgressTimer));
        EXPECT_EQ(ui.GetText(d, kSetPathField, 4000), dir / "info.set");
        EXPECT_EQ(ui.GetText(d, kJoinPasswordField), "wrong");
        ui.Type(d, kJoinPasswordField, "right");
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d));
    });
    EXPECT_EQ(ReadBytes(dir / "original.bin"), PatternBytes(2500));
}

// A typed path is read as a browsed one: when the keyboard leaves the field
// (once for the same text) and at the start, which a set file that cannot
// be read does not pass.
TEST_F(JoinDialogTest, ATypedPathIsReadOnLeavingTheFieldAndAtTheStart) {
    WriteSet(dir.path(), true, true, "no");
    Run([&](WindowHandle d) {
        ui.Type(d, kSetPathField, dir / "info.set");
        ui.LeaveField(d, kSetPathField);
        EXPECT_TRUE(ui.IsReadOnly(d, kJoinPasswordField));

        ui.Type(d, kSetPathField, dir / "gone/info.set");
        ui.LeaveField(d, kSetPathField);
        ui.LeaveField(d, kSetPathField);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u) << "the same text is said once";
        ui.Click(d, kJoinStartButton);
        EXPECT_EQ(ui.MessageBoxes().size(), 2u) << "the start reads it again";
        EXPECT_FALSE(JobIsRunning());
        EXPECT_EQ(BoxTexts().back(), "ファイルが開けません。\n" + (dir / "gone/info.set") + ": " +
                                         DescribeError(ENOENT));
    });
    TempFolder other;
    WriteSet(other.path(), true, false, "no");
    Run([&](WindowHandle d) {
        // Typed and started at once: the lock comes from the typed set.
        ui.Type(d, kSetPathField, dir / "info.set");
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_TRUE(ui.IsReadOnly(d, kJoinPasswordField));
    });
}

// Cancel stops a join and closes its dialog once the join has stopped.
TEST_F(JoinDialogTest, CancelStopsTheJoin) {
    WriteBytes(dir / "original.bin", PatternBytes(3000));
    app.settings.compressAlways = Switch::kOff;
    ui.OnNextModal(kSplitDialog, [&](WindowHandle d) {
        ui.Drop(d, {dir / "original.bin"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
    });
    RunSplitDialog(ui, app, app.mainWindow);
    ASSERT_EQ(std::remove((dir / "original.bin").c_str()), 0);
    ui.ClearMessageBoxes();
    Run([&](WindowHandle d) {
        ui.Type(d, kSetPathField, dir / "info.set");
        ui.Click(d, kJoinStartButton);
        // The worker waits for its first box to be shown.
        while (!ui.HasPendingUiCalls() && JobIsRunning()) std::this_thread::yield();
        ASSERT_TRUE(JobIsRunning());
        ui.Click(d, kJoinCancelButton);
        EXPECT_TRUE(ui.IsOpen(d));
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d));
    });
    const auto texts = BoxTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), kMsgJoinInterrupted), texts.end())
        << ::testing::PrintToString(texts);
    EXPECT_TRUE(FileExists(dir / "data1")) << "the pieces of a join stay";
}

TEST_F(JoinDialogTest, EncryptedScrambledRoundTripThroughBothDialogs) {
    const std::string data = PatternBytes(4321, 7);
    WriteBytes(dir / "secret file.bin", data);
    app.settings.compressAlways = Switch::kOff;
    ui.OnNextModal(kSplitDialog, [&](WindowHandle d) {
        ui.Drop(d, {dir / "secret file.bin"});
        ui.Type(d, kPieceSizeField, "2");
        ui.Click(d, kPasswordButton);
        ui.Type(d, kSplitPasswordField, "open sesame");
        ui.Click(d, kCipherButton);  // the keystream, deciphered piece by piece
        ui.Click(d, kScrambleButton);
        ui.Type(d, kSeedField, "piece");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d));
    });
    RunSplitDialog(ui, app, app.mainWindow);
    ASSERT_TRUE(FileExists(dir / "info.set"));
    ASSERT_EQ(rename((dir / "secret file.bin").c_str(), (dir / "original.bin").c_str()), 0);

    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        EXPECT_FALSE(ui.IsReadOnly(d, kJoinPasswordField));
        ui.Type(d, kJoinPasswordField, "open sesame");
        ui.Click(d, kJoinStartButton);
        EXPECT_EQ(ui.GetText(d, kJoinStatusText, 4000).empty(), false);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d)) << "the join's end closes its dialog";
        EXPECT_EQ(ui.Window(d).controls[1031].progress, 100);
    });
    EXPECT_EQ(app.launch.state, kLaunchNone);
    EXPECT_EQ(ReadBytes(dir / "secret file.bin"), data);
}

// The dialogs' own cipher is age: the join deciphers it with the password,
// and without one keeps the age file only when the user says so.
TEST_F(JoinDialogTest, AnAgeSetIsDecipheredOrKeptAsTheUserSays) {
    const std::string data = PatternBytes(70'000, 8);
    WriteBytes(dir / "doc.bin", data);
    app.settings.compressAlways = Switch::kOff;
    ui.OnNextModal(kSplitDialog, [&](WindowHandle d) {
        ui.Drop(d, {dir / "doc.bin"});
        ui.Type(d, kPieceSizeField, "30");
        ui.Click(d, kPasswordButton);
        ui.Type(d, kSplitPasswordField, "open sesame");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
    });
    RunSplitDialog(ui, app, app.mainWindow);
    ASSERT_TRUE(FileExists(dir / "info.set"));
    ASSERT_EQ(rename((dir / "doc.bin").c_str(), (dir / "original.bin").c_str()), 0);

    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        // No password, and the user declines to keep it encrypted: nothing starts.
        ui.AnswerNextMessageBox(MessageAnswer::kNo);
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(ui.IsOpen(d));
        EXPECT_FALSE(FileExists(dir / "doc.bin.age"));
        // Then agrees: the age file, as any age tool opens it.
        ui.AnswerNextMessageBox(MessageAnswer::kYes);
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_EQ(ReadBytes(dir / "doc.bin.age").substr(0, 22), "age-encryption.org/v1\n");
    EXPECT_FALSE(FileExists(dir / "doc.bin"));

    app.launch.state = kLaunchJoin;
    app.launch.path = dir / "info.set";
    Run([&](WindowHandle d) {
        ui.Type(d, kJoinPasswordField, "open sesame");
        ui.Click(d, kJoinStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d));
    });
    EXPECT_TRUE(ReadBytes(dir / "doc.bin") == data);
}

}  // namespace
}  // namespace cleavix
