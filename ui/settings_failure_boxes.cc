#include "settings_failure_boxes.h"

#include <string>

#include "message_boxes.h"

namespace cleavix {

void ReportSettingsFailure(WindowSystem& ui, const SettingsRecord& settings,
                           SettingsSituation situation, SettingsIoResult result,
                           WindowHandle mainWindow, WindowHandle dialog,
                           const FailureDetail& detail) {
    const auto notice = SettingsFailure(situation, result);
    if (!notice) return;
    const WindowHandle owner = notice->owner == FailureOwner::kMainWindow ? mainWindow
                               : notice->owner == FailureOwner::kDialog   ? dialog
                                                                          : kNoWindow;
    // Every failure names the file it was about, even a missing one (the
    // first run's normal case): the user learns where the program looks.
    const bool detailed = !detail.path.empty();
    const std::string text =
        detailed ? TextWithDetail(notice->text, detail) : std::string(notice->text);
    if (notice->always) {
        ShowMessage(ui, owner, text);
    } else {
        ShowErrorMessage(ui, settings, owner, text);
    }
}

}  // namespace cleavix
