#include "ui/startup.h"

#include "main_window.h"
#include "settings_failure_boxes.h"

namespace cleavix {

int RunProgram(WindowSystem& ui, AppState& app, const std::vector<std::string>& arguments) {
    ClassifyCommandLine(*app.files, arguments, app.launch);

    // Creating the window arms the launch timer, before the settings are read.
    const WindowHandle window = ui.CreateMainWindow(MainWindowClass(), MainWindowEvents(ui, app));
    ui.ShowWindow(window);

    app.settings = SettingsRecord{};  // the defaults; the key stays empty

    FailureDetail detail;
    const SettingsIoResult result = app.store.load(app.settings, &detail);
    {
        const ModalScope modal(app);
        ReportSettingsFailure(ui, app.settings, SettingsSituation::kStartUp, result, window,
                              kNoWindow, detail);
    }
    if (result == SettingsIoResult::kReadFailed || result == SettingsIoResult::kCloseFailed)
        return 1;

    return ui.RunMessageLoop();
}

}  // namespace cleavix
