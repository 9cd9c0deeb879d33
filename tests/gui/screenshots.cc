// Draws the main window and the four dialogs into PNG files in the folder
// named by the first argument, in the language of the second ("ja", the
// default, or "en", whose files end in "-en"). Run under a real X server
// (Xvfb) so that the fonts are rendered as a user sees them.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <cstdlib>

#include "common/translation.h"
#include "platform/posix_file_system.h"
#include "platform/program_paths.h"
#include "settings/settings_file.h"
#include "tests/gui/gui_harness.h"
#include "ui/app_state.h"
#include "ui/join_dialog.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_language.h"
#include "ui/qt/qt_window_system.h"
#include "ui/split_dialog.h"
#include "ui/startup.h"

namespace {

void Save(QWidget* widget, const QString& path) {
    if (!widget->grab().save(path)) qWarning("cannot write %s", qPrintable(path));
}

// Triggers the menu item of that text of the program.
void TriggerMenu(QWidget* main, std::string_view text) {
    const QString shown = QString::fromStdString(cleavix::Translate(text));
    for (QAction* action : main->findChildren<QAction*>()) {
        if (action->text() == shown) action->trigger();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]) + "/";
    const std::string language = argc > 2 ? argv[2] : "ja";
    const QString suffix = language == "ja" ? QString() : QString::fromStdString("-" + language);
    QApplication application(argc, argv);
    QDir().mkpath(out);
    cleavix::UseLanguage(language, cleavix::LocaleFolder(cleavix::ProgramFolder()));
    cleavix::UseQtLanguage(language);

    // A private configuration folder with a saved file, so no start-up message.
    char folder[] = "/tmp/cleavix-shots-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    cleavix::PosixFileSystem files;
    cleavix::SettingsRecord settings;
    settings.settingsKey = "nothing";
    if (!cleavix::SaveSettings(settings, files).empty()) return 1;

    cleavix::AppState app;
    app.store = cleavix::RealSettingsStore(files);
    app.dataDir = cleavix::ProgramFolder();
    cleavix::SetImageFolder(app.dataDir);
    app.files = &files;
    app.openSplit = [&app](cleavix::WindowSystem& w, cleavix::WindowHandle owner) {
        cleavix::RunSplitDialog(w, app, owner);
    };
    app.openJoin = [&app](cleavix::WindowSystem& w, cleavix::WindowHandle owner) {
        cleavix::RunJoinDialog(w, app, owner);
    };
    // A file to show in the split dialog's list.
    const std::string sample = std::string(folder) + "/holiday-video.mp4";
    if (FILE* f = std::fopen(sample.c_str(), "wb")) {
        std::fseek(f, 3000000 - 1, SEEK_SET);
        std::fputc(0, f);
        std::fclose(f);
    }
    cleavix::QtWindowSystem ui;

    QTimer::singleShot(300, qApp, [&] {
        QWidget* main = ui.Widget(app.mainWindow);
        Save(main, out + "main-window" + suffix + ".png");
        cleavix::OnModal("d114", [&](QWidget* dialog) {
            QTimer::singleShot(300, dialog, [=] {
                Save(dialog, out + "settings-dialog" + suffix + ".png");
                cleavix::Click(dialog, 1015);
            });
        });
        TriggerMenu(main, "■ 設定(&S)");
        cleavix::OnModal("d105", [&](QWidget* box) {
            QTimer::singleShot(300, box, [=] {
                Save(box, out + "about-box" + suffix + ".png");
                cleavix::Click(box, 1000);
            });
        });
        TriggerMenu(main, "Cleavixについて(&A)");
        app.launch.state = cleavix::kLaunchDropped;
        app.launch.path = sample;
        cleavix::OnModal("d106", [&](QWidget* dialog) {
            cleavix::Child<QLineEdit>(dialog, 1003)->setText("1440");
            // The password on, so its cipher button shows as it is used.
            cleavix::Click(dialog, 1006);
            cleavix::Child<QLineEdit>(dialog, 1007)->setText("holiday");
            QTimer::singleShot(300, dialog, [=] {
                Save(dialog, out + "split-dialog" + suffix + ".png");
                cleavix::Click(dialog, 1010);
            });
        });
        TriggerMenu(main, "■ 分割(&B)");
        cleavix::OnModal("d113", [&](QWidget* dialog) {
            QTimer::singleShot(300, dialog, [=] {
                Save(dialog, out + "join-dialog" + suffix + ".png");
                cleavix::Click(dialog, 1010);
            });
        });
        TriggerMenu(main, "■ 結合(&K)");
        main->close();
    });
    const int code = cleavix::RunProgram(ui, app, {});
    std::system((std::string("rm -rf ") + folder).c_str());
    return code;
}
