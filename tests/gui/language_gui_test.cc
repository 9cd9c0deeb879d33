// The program's boxes and Qt's own strings in either language, the help
// launch whose opener fails, and boxes that wait their turn.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileDialog>
#include <QTest>
#include <thread>

#include "common/translation.h"
#include "platform/program_paths.h"
#include "resources/resource_ids.h"
#include "tests/gui/gui_fixture.h"
#include "ui/about_box.h"
#include "ui/help.h"
#include "ui/join_dialog.h"
#include "ui/qt/qt_language.h"

namespace cleavix {
namespace {

// An `xdg-open` first on the path that runs `script`, for as long as the
// object lives: the desktop's opener finding no viewer.
class FailingOpener {
  public:
    explicit FailingOpener(const std::string& script)
        : path_(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") {
        WriteBytes(bin_ / "xdg-open", script);
        made_ = chmod((bin_ / "xdg-open").c_str(), 0755) == 0;
        setenv("PATH", (bin_.path() + ":" + path_).c_str(), 1);
    }
    ~FailingOpener() { setenv("PATH", path_.c_str(), 1); }
    FailingOpener(const FailingOpener&) = delete;
    FailingOpener& operator=(const FailingOpener&) = delete;
    bool made() const { return made_; }

  private:
    TempFolder bin_;
    std::string path_;
    bool made_ = false;
};

struct LanguageRow {
    const char* language;
    const char* yes;
    const char* no;
    const char* open;
    const char* cancel;
    const char* question;
    const char* helpFailed;
};

const LanguageRow kRows[] = {
    {"ja", "はい", "いいえ", "開く", "キャンセル", "自己結合ファイルが作成出来ます。作成しますか？",
     "起動に失敗しました。\nHelp.htmlがあるか確認して下さい。\n"
     "もし無いならば、Cleavixをインストールし直して下さい。"},
    {"en", "Yes", "No", "Open", "Cancel", "A self-join batch file can be made. Make it?",
     "Failed to start.\nCheck that Help.html is there.\nIf it is not, install Cleavix again."},
};

// A button's text without its shortcut mark.
QString Plain(const QAbstractButton* button) {
    return button ? button->text().remove(QLatin1Char('&')) : QString();
}

class LanguageGuiTest : public GuiFixture, public ::testing::WithParamInterface<LanguageRow> {
  protected:
    void SetUp() override {
        UseLanguage(GetParam().language, LocaleFolder(ProgramFolder()));
        ASSERT_TRUE(UseQtLanguage(GetParam().language));
    }
    void TearDown() override {
        UseLanguage("ja", LocaleFolder(ProgramFolder()));
        UseQtLanguage("ja");
    }
};

TEST_P(LanguageGuiTest, StandardButtonsAndTheFileDialogSpeakTheLanguage) {
    const LanguageRow& row = GetParam();
    QString text, yes, no;
    bool stayedOpen = false;
    OnModal(
        "messageBox",
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            text = box->text();
            yes = Plain(box->button(QMessageBox::Yes));
            no = Plain(box->button(QMessageBox::No));
            // Escape is no answer to a question.
            QTest::keyClick(box, Qt::Key_Escape);
            stayedOpen = box->isVisible();
            box->button(QMessageBox::Yes)->click();
        },
        &modalMissed);
    const MessageAnswer answer =
        ui.MessageBox(kNoWindow, "Cleavix", "自己結合ファイルが作成出来ます。作成しますか？",
                      MessageButtons::kYesNo);
    EXPECT_EQ(answer, MessageAnswer::kYes);
    EXPECT_EQ(text.toStdString(), row.question);
    EXPECT_TRUE(yes.startsWith(QString::fromUtf8(row.yes))) << yes.toStdString();
    EXPECT_TRUE(no.startsWith(QString::fromUtf8(row.no))) << no.toStdString();
    EXPECT_TRUE(stayedOpen) << "Escape answered the question";

    QStringList buttons;
    OnModal(
        "openFileDialog",
        [&](QWidget* modal) {
            for (const QPushButton* button : modal->findChildren<QPushButton*>()) {
                if (button->isVisible()) buttons << Plain(button);
            }
            qobject_cast<QFileDialog*>(modal)->reject();
        },
        &modalMissed);
    EXPECT_FALSE(ui.OpenFileDialog(kNoWindow, {"全てのファイル(*.*)", "*.*"}));
    // Qt's Japanese texts may carry their shortcut after the word: 開く(O).
    const auto shows = [&](const char* word) {
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](const QString& b) { return b.startsWith(QString::fromUtf8(word)); });
    };
    EXPECT_TRUE(shows(row.open)) << buttons.join('|').toStdString();
    EXPECT_TRUE(shows(row.cancel)) << buttons.join('|').toStdString();
    EXPECT_FALSE(modalMissed);
}

TEST_P(LanguageGuiTest, HelpWhoseOpenerFailsSaysSoOverTheMainWindow) {
    const FailingOpener opener("#!/bin/sh\nsleep 0.2\nexit 1\n");
    ASSERT_TRUE(opener.made());
    SaveSettingsFile();
    QString said;
    QWidget* owner = nullptr;
    QWidget* mainWidget = nullptr;
    Run({}, [&](QWidget* main) {
        mainWidget = main;
        // Without the message the test fails rather than waits for ever.
        QTimer::singleShot(6000, main, [main] { main->close(); });
        OnModal(
            "messageBox",
            [&, main](QWidget* modal) {
                owner = modal->parentWidget();
                said = AnswerMessageBox(modal, QMessageBox::Ok);
                main->close();
            },
            &modalMissed);
        ShowHelp(ui, app);
    });
    EXPECT_FALSE(modalMissed) << "no message after the opener failed";
    // The page of the language, named on a line of its own.
    EXPECT_EQ(said.toStdString(), std::string(GetParam().helpFailed) + "\n" + app.dataDir +
                                      HelpFileNameFor(GetParam().language));
    EXPECT_EQ(owner, mainWidget);
}

TEST_P(LanguageGuiTest, HomePageWhoseOpenerFailsSaysSoOverTheAboutBox) {
    const FailingOpener opener("#!/bin/sh\nexit 3\n");
    ASSERT_TRUE(opener.made());
    SaveSettingsFile();
    QString said;
    QWidget* owner = nullptr;
    QWidget* aboutBox = nullptr;
    bool stayedOpen = false;
    Run({}, [&](QWidget* main) {
        QTimer::singleShot(6000, main, [main] { main->close(); });
        OnModal(
            "d105",
            [&, main](QWidget* box) {
                aboutBox = box;
                OnModal(
                    "messageBox",
                    [&, main, box](QWidget* modal) {
                        owner = modal->parentWidget();
                        said = AnswerMessageBox(modal, QMessageBox::Ok);
                        QTimer::singleShot(0, box, [&, main, box] {
                            stayedOpen = box->isVisible();
                            Click(box, kAboutOkButton);
                            main->close();
                        });
                    },
                    &modalMissed);
                Click(box, kAboutHomePageButton);
            },
            &modalMissed);
        RunAboutBox(ui, app, app.mainWindow);
    });
    EXPECT_FALSE(modalMissed);
    EXPECT_EQ(said.toStdString(), Translate("起動に失敗しました。"));
    EXPECT_EQ(owner, aboutBox);
    EXPECT_TRUE(stayedOpen) << "the about box stays open after the failure";
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageGuiTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.language); });

using BoxesGuiTest = GuiFixture;

TEST_F(BoxesGuiTest, AWorkersQuestionWaitsForTheBoxInFront) {
    // A question asked from a worker while a box is open shows only once
    // that box is answered, so the key meant for the first cannot answer it.
    std::optional<MessageAnswer> answer;
    std::thread worker;
    QStringList order;
    OnModal(
        "messageBox",
        [&](QWidget* first) {
            order << qobject_cast<QMessageBox*>(first)->text();
            worker = std::thread([&] {
                answer = ui.MessageBox(kNoWindow, "Cleavix", "質問", MessageButtons::kYesNo);
            });
            // Time for the question to arrive while the first box is open;
            // the user then presses Enter in the box in front.
            QTimer::singleShot(300, first, [&, first] {
                EXPECT_EQ(QApplication::activeModalWidget(), first);
                QTest::keyClick(first, Qt::Key_Return);
                OnModal(
                    "messageBox",
                    [&](QWidget* second) {
                        order << qobject_cast<QMessageBox*>(second)->text();
                        AnswerMessageBox(second, QMessageBox::Yes);
                    },
                    &modalMissed);
            });
        },
        &modalMissed);
    ui.MessageBox(kNoWindow, "Cleavix", "前の作業", MessageButtons::kOk);
    EXPECT_TRUE(WaitFor([&] { return answer.has_value(); }));
    worker.join();
    EXPECT_EQ(order, (QStringList{"前の作業", "質問"}));
    EXPECT_EQ(answer, MessageAnswer::kYes);
    EXPECT_FALSE(modalMissed);
}

TEST_F(BoxesGuiTest, ReadOnlyFieldLooksReadOnly) {
    WindowEvents events;
    QColor readOnly, writable, window;
    events.opened = [&](WindowHandle dialog) {
        auto* field = qobject_cast<QLineEdit*>(ui.Widget(dialog)->findChild<QLineEdit*>(
            QStringLiteral("c%1").arg(kJoinPasswordField)));
        ASSERT_NE(field, nullptr);
        window = field->palette().color(QPalette::Window);
        ui.SetReadOnly(dialog, kJoinPasswordField, true);
        readOnly = field->palette().color(QPalette::Base);
        ui.SetReadOnly(dialog, kJoinPasswordField, false);
        writable = field->palette().color(QPalette::Base);
        ui.EndDialog(dialog, 0);
    };
    ui.RunModalDialog(kJoinDialog, kNoWindow, events);
    EXPECT_EQ(readOnly, window) << "a read-only field is greyed";
    EXPECT_NE(writable, readOnly);
}

}  // namespace
}  // namespace cleavix
