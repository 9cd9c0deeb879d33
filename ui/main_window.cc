#include "main_window.h"

#include "about_box.h"
#include "help.h"
#include "job_start.h"
#include "set_verification.h"
#include "settings_dialog.h"

namespace cleavix {

WindowEvents MainWindowEvents(WindowSystem& ui, AppState& app) {
    WindowEvents events;
    events.opened = [&](WindowHandle w) { OnMainWindowCreated(ui, app, w); };
    events.timer = [&](WindowHandle w, int timer) {
        if (timer == kVerifyTimer)
            VerifyTick(ui, app, w);
        else
            OnMainWindowTimer(ui, app, w);
    };
    events.keyPressed = [&](WindowHandle w, Key key) { OnMainWindowKey(ui, app, w, key); };
    events.command = [&](WindowHandle w, int command) { OnMainWindowCommand(ui, app, w, command); };
    events.dropped = [&](WindowHandle, const std::vector<std::string>& paths) {
        OnMainWindowDrop(ui, app, paths);
    };
    events.closing = [&](WindowHandle) { return MainWindowMayClose(ui, app); };
    events.destroyed = [&](WindowHandle) { ui.Quit(0); };
    return events;
}

void OnMainWindowCreated(WindowSystem& ui, AppState& app, WindowHandle window) {
    app.mainWindow = window;
    ui.SetTimer(window, kLaunchTimer, kLaunchDelayMs);
}

void OnMainWindowTimer(WindowSystem& ui, AppState& app, WindowHandle window) {
    // A modal window's own loop still runs the timer (the start-up message,
    // a dialog opened from the menu within the first second): the launch
    // then waits for the next firing rather than open a second window over
    // the first.
    if (app.modalDepth > 0) return;
    // Whichever timer fired, the launch timer fires once only.
    ui.KillTimer(window, kLaunchTimer);
    const ModalScope modal(app);
    if (app.launch.state == kLaunchSplit) {
        OpenLaunchDialog(ui, app, LaunchDialog::kSplit);
    } else if (app.launch.state == kLaunchJoin) {
        OpenLaunchDialog(ui, app, LaunchDialog::kJoin);
    }
}

void OnMainWindowKey(WindowSystem& ui, AppState& app, WindowHandle window, Key key) {
    if (key != Key::kEnter || app.modalDepth > 0) return;
    const ModalScope modal(app);
    ShowLogoStory(ui, window);
}

void OnMainWindowCommand(WindowSystem& ui, AppState& app, WindowHandle window, int command) {
    // While a modal window is open the main window takes no commands.
    if (app.modalDepth > 0) return;
    const ModalScope modal(app);
    switch (command) {
        case kSplitCommand:
            OpenLaunchDialog(ui, app, LaunchDialog::kSplit);
            break;
        case kJoinCommand:
            OpenLaunchDialog(ui, app, LaunchDialog::kJoin);
            break;
        case kSettingsCommand:
            RunSettingsDialog(ui, app, window);
            break;
        case kVerifyCommand:
            StartVerify(ui, app, window);
            break;
        case kHelpCommand:
            ShowHelp(ui, app);
            break;
        case kAboutCommand:
            RunAboutBox(ui, app, window);
            break;
        default:
            break;
    }
}

void OnMainWindowDrop(WindowSystem& ui, AppState& app, const std::vector<std::string>& paths) {
    // The first item of a drop decides the dialog; the split takes every
    // item. Nothing while a modal window is open.
    if (paths.empty() || paths.front().empty() || app.modalDepth > 0) return;
    const ModalScope modal(app);
    const LaunchDialog dialog = ClassifyDroppedPath(paths.front(), app.launch);
    app.launch.dropped.clear();
    if (dialog == LaunchDialog::kSplit) {
        for (const std::string& path : paths)
            if (!path.empty()) app.launch.dropped.push_back(path);
    }
    OpenLaunchDialog(ui, app, dialog);
}

void OpenLaunchDialog(WindowSystem& ui, AppState& app, LaunchDialog dialog) {
    if (dialog == LaunchDialog::kSplit && app.openSplit) app.openSplit(ui, app.mainWindow);
    if (dialog == LaunchDialog::kJoin && app.openJoin) app.openJoin(ui, app.mainWindow);
}

}  // namespace cleavix
