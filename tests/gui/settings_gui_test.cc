// The settings dialog on real widgets: its layout from dialog units, its
// buttons, a message box over it, and the keys that must not close it.
#include <QFontDatabase>
#include <QKeyEvent>
#include <QTest>

#include "resources/resource_ids.h"
#include "tests/gui/gui_fixture.h"
#include "ui/qt/qt_fonts.h"

namespace cleavix {
namespace {

class SettingsGuiTest : public GuiFixture {
  protected:
    // Opens the settings dialog from the menu; act runs in it.
    void InSettingsDialog(std::function<void(QWidget*)> act) {
        Run({}, [&](QWidget* main) {
            OnModal("d114", act, &modalMissed);
            for (QAction* action : main->findChildren<QAction*>()) {
                if (action->text() == "■ 設定(&S)") action->trigger();
            }
            EXPECT_FALSE(modalMissed);
            main->close();
        });
    }
};

TEST_F(SettingsGuiTest, LaidOutInDialogUnitsOfTheJapaneseFont) {
    SaveSettingsFile();
    InSettingsDialog([&](QWidget* dialog) {
        const QFont font = DialogFont();
        if (QFontDatabase::families().contains("IPAPGothic")) {
            EXPECT_EQ(font.family(), "IPAPGothic");
        }
        const DialogBaseUnits base = BaseUnitsOf(font);
        EXPECT_GT(base.averageCharWidth, 0);
        EXPECT_EQ(dialog->size(),
                  QSize(HorizontalUnitsToPixels(263, base), VerticalUnitsToPixels(153, base)));
        const QWidget* ok = Child<QPushButton>(dialog, 1014);
        ASSERT_NE(ok, nullptr);
        const PixelRect r = DialogRectToPixels(54, 135, 51, 15, base);
        EXPECT_EQ(ok->geometry(), QRect(r.x, r.y, r.width, r.height));
        EXPECT_EQ(Child<QLineEdit>(dialog, 1012)->echoMode(), QLineEdit::Password);
        Click(dialog, 1015);
    });
}

TEST_F(SettingsGuiTest, SwitchAndKeyAreSavedThroughTheButtons) {
    SaveSettingsFile();
    InSettingsDialog([&](QWidget* dialog) {
        auto* errors = Child<QPushButton>(dialog, 1011);
        EXPECT_EQ(errors->text(), "ON");
        errors->click();
        EXPECT_EQ(errors->text(), "OFF");
        QLineEdit* key = Child<QLineEdit>(dialog, 1012);
        key->setFocus();
        QTest::keyClicks(key, "pass");
        Click(dialog, 1014);
    });
    EXPECT_EQ(ReadBytes(SettingsFilePath()), "0desu 1desu 0desu 0desu pass /media/floppy/");
    EXPECT_EQ(app.settings.errorNotices, Switch::kOff);
}

// The real edit takes a mount point of any length, typed and with spaces,
// and scrolls instead of stopping.
TEST_F(SettingsGuiTest, FloppyRootFieldTakesALongPathWithSpaces) {
    SaveSettingsFile();
    const std::string root = "/run/media/someone/" + std::string(400, 'x') + " MY USB/";
    InSettingsDialog([&](QWidget* dialog) {
        Child<QLineEdit>(dialog, 1012)->setText("nothing");
        QLineEdit* field = Child<QLineEdit>(dialog, 1018);
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, QString::fromStdString(root));
        EXPECT_EQ(field->text().toStdString(), root);
        Click(dialog, 1014);
    });
    EXPECT_EQ(app.settings.floppyRoot, root);
    EXPECT_EQ(ReadBytes(SettingsFilePath()), "0desu 0desu 0desu 0desu nothing /run/media/someone/" +
                                                 std::string(400, 'x') + "\xffsMY\xffsUSB/");
}

TEST_F(SettingsGuiTest, EmptyKeyIsRefusedInAMessageBoxOverTheDialog) {
    SaveSettingsFile();
    QString message;
    QString owner;
    InSettingsDialog([&](QWidget* dialog) {
        OnModal("messageBox", [&](QWidget* box) {
            owner = box->parentWidget() ? box->parentWidget()->objectName() : QString();
            message = AnswerMessageBox(box, QMessageBox::Ok);
            EXPECT_TRUE(dialog->isVisible());
            QTimer::singleShot(0, dialog, [dialog] { Click(dialog, 1015); });
        });
        Child<QLineEdit>(dialog, 1012)->clear();
        Click(dialog, 1014);
    });
    EXPECT_EQ(message,
              "鍵の設定に何も記入されていません。\nOFFの場合は『 nothing 』と記入して下さい。");
    EXPECT_EQ(owner, "d114");
}

TEST_F(SettingsGuiTest, EnterEscapeAndTheFrameDoNotCloseIt) {
    SaveSettingsFile();
    InSettingsDialog([&](QWidget* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Return);
        dialog->close();
        QApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        Click(dialog, 1015);
    });
    EXPECT_EQ(ReadBytes(SettingsFilePath()), "0desu 0desu 0desu 1desu  /media/floppy/")
        << "nothing was saved";
}

}  // namespace
}  // namespace cleavix
