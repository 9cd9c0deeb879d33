// Complete splits and joins through the real widgets, driven by clicks and
// drops, with every message box answered as a user would.
#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QUrl>
#include <optional>

#include "engine/messages.h"
#include "engine/set_file.h"
#include "platform/installation_config.h"
#include "platform/posix_file_system.h"
#include "resources/resource_ids.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/shell_command.h"
#include "ui/join_dialog.h"
#include "ui/split_dialog.h"
#include "ui/testing/headless_window_system.h"
#include "workers/job_runner.h"

namespace cleavix {
namespace {

void DropOn(QWidget* target, const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

class JobDialogsGuiTest : public GuiFixture {
  protected:
    JobDialogsGuiTest() {
        app.files = &files;
        app.fallbackKey = LoadFallbackKey(files, app.dataDir);
        app.openSplit = [this](WindowSystem& w, WindowHandle owner) {
            RunSplitDialog(w, app, owner);
        };
        app.openJoin = [this](WindowSystem& w, WindowHandle owner) {
            RunJoinDialog(w, app, owner);
        };
        SaveSettingsFile();
    }
    ~JobDialogsGuiTest() override { WaitForJob(); }

    // Answers every message box that comes up: No to questions, OK to the
    // rest; records the texts.
    void AnswerBoxes() {
        auto* timer = new QTimer(&lifetime);
        QObject::connect(timer, &QTimer::timeout, &lifetime, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts.push_back(box->text().toStdString());
            owners.push_back(box->parentWidget() ? box->parentWidget()->objectName().toStdString()
                                                 : std::string());
            QAbstractButton* no = box->button(QMessageBox::No);
            (no ? no : box->button(QMessageBox::Ok))->click();
        });
        timer->start(10);
    }

    // Opens the job dialog through its menu item; act runs in it.
    void InDialog(const QString& menuText, const QString& name, std::function<void(QWidget*)> act) {
        Run({}, [=, this](QWidget* main) {
            OnModal(name, act, &modalMissed);
            for (QAction* action : main->findChildren<QAction*>()) {
                if (action->text() == menuText) action->trigger();
            }
            EXPECT_FALSE(modalMissed);
            main->close();
        });
    }

    // Watches the highest value the bar shows.
    void WatchBar(QWidget* dialog) {
        auto* bar = Child<QProgressBar>(dialog, 1031);
        ASSERT_NE(bar, nullptr);
        QObject::connect(bar, &QProgressBar::valueChanged, qApp,
                         [this](int value) { highest = std::max(highest, value); });
    }

    // Types 1 KB as the piece size, as the user would, and starts the split.
    static void SplitIntoKilobytePieces(QWidget* dialog) {
        QLineEdit* size = Child<QLineEdit>(dialog, 1003);
        size->setFocus();
        QTest::keyClicks(size, "1");
        Click(dialog, 1009);
    }

    bool Said(const std::string& text) const {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    QObject lifetime;  // the answering timer goes with the test
    PosixFileSystem files;
    TempFolder work;
    std::vector<std::string> texts;
    std::vector<std::string> owners;
    int highest = 0;
};

TEST_F(JobDialogsGuiTest, SplitOfThreeFilesFromTwoFoldersGoesThroughTheArchive) {
    mkdir((work / "a").c_str(), 0700);
    mkdir((work / "b").c_str(), 0700);
    WriteBytes(work / "a/one.txt", PatternBytes(2100, 1));
    WriteBytes(work / "a/two.txt", PatternBytes(1700, 2));
    WriteBytes(work / "b/three.txt", PatternBytes(900, 3));
    bool closed = false;
    AnswerBoxes();
    InDialog("■ 分割(&B)", "d106", [&](QWidget* dialog) {
        WatchBar(dialog);
        DropOn(dialog, {work / "a"});
        DropOn(dialog, {work / "b/three.txt"});
        SplitIntoKilobytePieces(dialog);
        closed = WaitFor([&] { return !dialog->isVisible(); });
    });
    EXPECT_TRUE(closed) << "a split that succeeded closes its dialog";
    EXPECT_EQ(highest, 100);
    EXPECT_TRUE(Said("分割処理を開始します。"));
    EXPECT_TRUE(Said("分割処理は終了正常に終了しました。"));
    EXPECT_NE(ReadBytes(work / "a/info.set").find("data_lha.lzh"), std::string::npos)
        << "beside the first listed file, naming the archive";
    EXPECT_TRUE(FileExists(work / "a/data1"));
    EXPECT_FALSE(FileExists(work / "a/data_lha.lzh")) << "the archive is not left behind";
    for (const std::string& owner : owners) EXPECT_EQ(owner, "d106");
}

// The recovery volumes the settings ask for come out of a split started from
// the dialog, beside its pieces.
TEST_F(JobDialogsGuiTest, SplitWritesTheRecoveryVolumesOfTheSettings) {
    SettingsRecord settings;
    settings.compressAlways = Switch::kOff;
    settings.recoveryVolumes = 2;
    ASSERT_TRUE(SaveSettings(settings, posix).empty());
    WriteBytes(work / "f", PatternBytes(4500, 4));
    bool closed = false;
    AnswerBoxes();
    InDialog("■ 分割(&B)", "d106", [&](QWidget* dialog) {
        DropOn(dialog, {work / "f"});
        SplitIntoKilobytePieces(dialog);
        closed = WaitFor([&] { return !dialog->isVisible(); });
    });
    EXPECT_TRUE(closed) << ::testing::PrintToString(texts);
    EXPECT_TRUE(Said("分割処理は終了正常に終了しました。"));
    EXPECT_TRUE(FileExists(work / "data5"));
    for (const char* name : {"info.par2", "info.vol00+01.par2", "info.vol01+01.par2"})
        EXPECT_TRUE(FileExists(work / name)) << name;
    EXPECT_FALSE(FileExists(work / "info.vol02+01.par2")) << "no more than were asked for";
    std::string out;
    if (RunIn(work.path(), "command -v par2", &out) == 0) {
        // par2 takes them for what they are: a lost piece comes back.
        const std::string piece = ReadBytes(work / "data2");
        std::remove((work / "data2").c_str());
        EXPECT_EQ(RunIn(work.path(), "par2 repair -q info.par2", &out), 0) << out;
        EXPECT_EQ(ReadBytes(work / "data2"), piece);
    }
}

TEST_F(JobDialogsGuiTest, AFailedSplitsBoxNamesThePieceAndTheReasonUnderItsText) {
    WriteBytes(work / "f", "content");
    WriteBytes(work / "data1", "the user's own file");
    bool ended = false;
    bool stayed = false;
    AnswerBoxes();
    InDialog("■ 分割(&B)", "d106", [&](QWidget* dialog) {
        DropOn(dialog, {work / "f"});
        SplitIntoKilobytePieces(dialog);
        ended = WaitFor([] { return !JobIsRunning(); });
        stayed = dialog->isVisible();
        Click(dialog, 1010);
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(stayed) << "a failed split leaves its dialog open";
    EXPECT_TRUE(Said("ファイルがオープンできません。\ndata1: " + DescribeError(EEXIST)))
        << ::testing::PrintToString(texts);
    EXPECT_EQ(ReadBytes(work / "data1"), "the user's own file");
}

TEST_F(JobDialogsGuiTest, EncryptedJoinOfAScrambledSet) {
    const std::string data = PatternBytes(5000, 9);
    WriteBytes(work / "photo.jpg", data);
    app.settings.compressAlways = Switch::kOff;
    {
        // The set is made through the split dialog on the in-memory layer.
        HeadlessWindowSystem headless;
        const WindowHandle main = headless.CreateMainWindow(MainWindowClass(), {});
        app.mainWindow = main;
        headless.OnNextModal(kSplitDialog, [&](WindowHandle d) {
            headless.Drop(d, {work / "photo.jpg"});
            headless.Type(d, kPieceSizeField, "2");
            headless.Click(d, kPasswordButton);
            headless.Type(d, kSplitPasswordField, "pass word");
            // The keystream, which the join deciphers piece by piece.
            headless.Click(d, kCipherButton);
            headless.Click(d, kScrambleButton);
            headless.Type(d, kSeedField, "seed");
            headless.Click(d, kSplitStartButton);
            headless.PumpUntil([] { return !JobIsRunning(); }, std::chrono::seconds(20));
            headless.RunPendingUiCalls();
        });
        RunSplitDialog(headless, app, main);
        WaitForJob();
    }
    ASSERT_TRUE(FileExists(work / "info.set"));
    ASSERT_TRUE(FileExists(work / "seed"));
    ASSERT_EQ(rename((work / "photo.jpg").c_str(), (work / "kept.jpg").c_str()), 0);

    bool closed = false;
    AnswerBoxes();
    InDialog("■ 結合(&K)", "d113", [&](QWidget* dialog) {
        WatchBar(dialog);
        DropOn(dialog, {work / "info.set"});
        QLineEdit* password = Child<QLineEdit>(dialog, 1007);
        EXPECT_FALSE(password->isReadOnly()) << "an encrypted set takes a password";
        password->setFocus();
        QTest::keyClicks(password, "pass word");
        Click(dialog, 1009);
        closed = WaitFor([&] { return !dialog->isVisible(); });
    });
    EXPECT_TRUE(closed) << "the join's end closes its dialog";
    EXPECT_EQ(highest, 100);
    EXPECT_TRUE(Said("結合処理を開始します。"));
    EXPECT_TRUE(Said("結合処理は正常に終了しました。"));
    EXPECT_EQ(ReadBytes(work / "photo.jpg"), data);
}

// Cancel while the split's start notice is up stops the split: the dialog
// stays until the split has said what it removed, then closes.
TEST_F(JobDialogsGuiTest, CancelDuringASplitStopsItAndRemovesItsPieces) {
    app.settings.compressAlways = Switch::kOff;
    WriteBytes(work / "f", PatternBytes(3000, 5));
    QWidget* shown = nullptr;
    bool openWhileStopping = false;
    auto* timer = new QTimer(&lifetime);
    QObject::connect(timer, &QTimer::timeout, &lifetime, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        texts.push_back(box->text().toStdString());
        if (box->text() == "分割処理を開始します。" && shown != nullptr) {
            Click(shown, 1010);
            openWhileStopping = shown->isVisible();
        }
        box->button(QMessageBox::Ok)->click();
    });
    timer->start(10);
    bool closed = false;
    InDialog("■ 分割(&B)", "d106", [&](QWidget* dialog) {
        shown = dialog;
        DropOn(dialog, {work / "f"});
        SplitIntoKilobytePieces(dialog);
        closed = WaitFor([&] { return !dialog->isVisible(); });
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(openWhileStopping) << "Cancel waits for the job";
    EXPECT_TRUE(Said(kMsgSplitInterrupted)) << ::testing::PrintToString(texts);
    EXPECT_FALSE(FileExists(work / "data1"));
    EXPECT_FALSE(FileExists(work / "info.set"));
}

// A typed set path is read once the keyboard moves on; the frame's close
// button closes a dialog with no job.
TEST_F(JobDialogsGuiTest, ATypedSetPathIsReadWhenTheFieldIsLeft) {
    SetFileRecord record;
    record.fileName = "original.bin";
    record.seedName = "no";
    record.numberedNames = true;
    record.noPassword = true;
    WriteBytes(work / "info.set", BuildSetText(record));
    bool lockedAfterLeaving = false;
    bool lockedBeforeLeaving = true;
    bool closed = false;
    InDialog("■ 結合(&K)", "d113", [&](QWidget* dialog) {
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        QLineEdit* path = Child<QLineEdit>(dialog, 1001);
        QLineEdit* password = Child<QLineEdit>(dialog, 1007);
        path->setFocus();
        QTest::keyClicks(path, QString::fromStdString(work / "info.set"));
        lockedBeforeLeaving = password->isReadOnly();
        // A box in front takes the keyboard for a while: that reads nothing.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(path, &away);
        lockedBeforeLeaving = lockedBeforeLeaving || password->isReadOnly();
        // The offscreen platform has no active window to move the focus in,
        // so the move to the next field is sent as the field sees it.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(path, &out);
        lockedAfterLeaving = password->isReadOnly();
        dialog->close();
        closed = WaitFor([&] { return !dialog->isVisible(); });
    });
    EXPECT_FALSE(lockedBeforeLeaving) << "typing, or a box in front, reads nothing";
    EXPECT_TRUE(lockedAfterLeaving);
    EXPECT_TRUE(closed);
}

// The prompt for another medium answers Cancel only through its button,
// and the open-file dialog for the split chooses several files.
TEST_F(JobDialogsGuiTest, PromptCancelAndSeveralChosenFiles) {
    auto* timer = new QTimer(&lifetime);
    QObject::connect(timer, &QTimer::timeout, &lifetime, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        QTest::keyClick(box, Qt::Key_Escape);
        if (box->isVisible()) box->button(QMessageBox::Cancel)->click();
    });
    timer->start(10);
    EXPECT_EQ(ui.MessageBox(kNoWindow, "Cleavix", kMsgNextFloppy, MessageButtons::kOkCancel),
              MessageAnswer::kCancel);
    timer->stop();

    // The file dialog lets several existing files be chosen; a cancel
    // gives none.
    bool several = false;
    auto* chooser = new QTimer(&lifetime);
    QObject::connect(chooser, &QTimer::timeout, &lifetime, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        chooser->stop();
        several = dialog->fileMode() == QFileDialog::ExistingFiles;
        dialog->reject();
    });
    chooser->start(10);
    EXPECT_TRUE(ui.OpenFilesDialog(kNoWindow, {"全てのファイル(*.*)", "*.*"}).empty());
    EXPECT_TRUE(several);
}

// The folder chooser that a join from a read-only disc opens is Qt's own:
// the folder picked comes back, a cancel gives nothing.
TEST_F(JobDialogsGuiTest, TheFolderChooserGivesThePickedFolderOrNothing) {
    const auto answer = [](std::optional<std::string> folder) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, qApp, [timer, folder] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            timer->stop();
            timer->deleteLater();
            if (!folder) {
                dialog->reject();
                return;
            }
            // In the folder, with no name typed: Choose takes the folder.
            dialog->setDirectory(QString::fromStdString(*folder));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        timer->start(10);
    };
    answer(std::nullopt);
    EXPECT_FALSE(ui.ChooseFolder(kNoWindow));
    TempFolder chosen;
    answer(chosen.path());
    const std::optional<std::string> folder = ui.ChooseFolder(kNoWindow);
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder + "/", chosen.path());
}

}  // namespace
}  // namespace cleavix
