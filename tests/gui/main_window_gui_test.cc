// The main window on real widgets: its shape, its menu, Enter and drops.
#include <QDropEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "resources/resource_ids.h"
#include "settings/settings_file.h"
#include "tests/gui/gui_fixture.h"
#include "ui/help.h"
#include "ui/main_window.h"

namespace cleavix {
namespace {

QAction* MenuAction(QWidget* main, const QString& text) {
    for (QAction* action : main->findChildren<QAction*>()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

class MainWindowGuiTest : public GuiFixture {};

TEST_F(MainWindowGuiTest, StartsWithTheMissingSettingsMessageAndTheMainWindow) {
    QString startMessage;
    OnModal("messageBox", [&](QWidget* box) {
        EXPECT_EQ(box->windowTitle(), "Cleavix");
        startMessage = AnswerMessageBox(box, QMessageBox::Ok);
    });
    const int exitCode = Run({}, [&](QWidget* main) {
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->objectName(), "Cleavix");
        EXPECT_EQ(main->windowTitle(), "Morvane Cleavix");
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->minimumSize(), main->maximumSize()) << "fixed size";
        EXPECT_FALSE(main->windowFlags() & Qt::WindowMaximizeButtonHint);
        const QMenuBar* bar = static_cast<QMainWindow*>(main)->menuBar();
        QStringList items;
        for (QAction* action : bar->actions()) items << action->text();
        EXPECT_EQ(items, (QStringList{"■ 分割(&B)", "■ 結合(&K)", "■ 検証(&V)", "■ 設定(&S)",
                                      "■ その他(&O)"}));
        main->close();
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(startMessage.toStdString(),
              "設定ファイルが開けません。\nまず初めに設定をして下さい。\n" + SettingsFilePath() +
                  ": No such file or directory");
}

TEST_F(MainWindowGuiTest, MenuOpensTheSettingsDialogAndTheAboutBox) {
    SaveSettingsFile();
    QStringList opened;
    Run({}, [&](QWidget* main) {
        OnModal("d114", [&](QWidget* dialog) {
            opened << dialog->windowTitle();
            Click(dialog, 1015);  // Cancel reads the file back and closes
        });
        MenuAction(main, "■ 設定(&S)")->trigger();
        OnModal("d105", [&](QWidget* box) {
            opened << box->windowTitle();
            EXPECT_FALSE(box->windowFlags() & Qt::WindowCloseButtonHint);
            Click(box, 1000);
        });
        MenuAction(main, "Cleavixについて(&A)")->trigger();
        // The job dialogs have no openers here: their commands open nothing.
        MenuAction(main, "■ 分割(&B)")->trigger();
        MenuAction(main, "■ 結合(&K)")->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        main->close();
    });
    EXPECT_EQ(opened, (QStringList{"■　設定　■", "■　Cleavixについて　■"}));
}

TEST_F(MainWindowGuiTest, EnterShowsTheLogoStory) {
    SaveSettingsFile();
    QString caption, text;
    Run({}, [&](QWidget* main) {
        OnModal("messageBox", [&](QWidget* box) {
            caption = box->windowTitle();
            text = AnswerMessageBox(box, QMessageBox::Ok);
        });
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(main, &enter);
        main->close();
    });
    EXPECT_EQ(caption, "ロゴについて");
    EXPECT_EQ(text, QString::fromUtf8(LogoStoryText().data(), LogoStoryText().size()));
}

TEST_F(MainWindowGuiTest, DroppedSetFileOpensTheJoinAndOtherFilesTheSplit) {
    SaveSettingsFile();
    TempFolder files;
    WriteBytes(files / "info.set", "x");
    WriteBytes(files / "a b.txt", "x");
    std::vector<std::string> joined, split;
    app.openJoin = [&](WindowSystem&, WindowHandle) { joined.push_back(app.launch.path); };
    app.openSplit = [&](WindowSystem&, WindowHandle) { split.push_back(app.launch.path); };
    Run({}, [&](QWidget* main) {
        auto drop = [&](const std::vector<std::string>& paths) {
            QMimeData data;
            QList<QUrl> urls;
            for (const std::string& p : paths)
                urls << QUrl::fromLocalFile(QString::fromStdString(p));
            data.setUrls(urls);
            // A drop reaches the widget that the drag entered.
            QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(main, &enter);
            QDropEvent event(QPointF(20, 40), Qt::CopyAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(main, &event);
        };
        drop({files / "info.set", files / "a b.txt"});
        drop({files / "a b.txt"});
        main->close();
    });
    EXPECT_EQ(joined, std::vector<std::string>{files / "info.set"});
    EXPECT_EQ(split, std::vector<std::string>{files / "a b.txt"});
}

TEST_F(MainWindowGuiTest, SetFileOnTheCommandLineOpensTheJoinAfterTheLaunchDelay) {
    SaveSettingsFile();
    TempFolder files;
    WriteBytes(files / "INFO.SET", "x");
    int joins = 0;
    app.openJoin = [&](WindowSystem&, WindowHandle) { ++joins; };
    Run({files / "INFO.SET"}, [&](QWidget* main) {
        EXPECT_EQ(joins, 0) << "not before the launch timer";
        EXPECT_TRUE(WaitFor([&] { return joins == 1; }));
        main->close();
    });
    EXPECT_EQ(joins, 1);
}

}  // namespace
}  // namespace cleavix
