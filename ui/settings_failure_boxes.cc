#include "settings_failure_boxes.h"

#include <cerrno>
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
    // A missing file is the first run's normal case, which the text itself
    // explains; a text too long to be read back has a file but no reason.
    const bool detailed = !detail.path.empty() && detail.error != 0 && detail.error != ENOENT;
    const std::string text =
        detailed ? TextWithDetail(notice->text, detail) : std::string(notice->text);
    if (notice->always) {
        ShowMessage(ui, owner, text);
    } else {
        ShowErrorMessage(ui, settings, owner, text);
    }
}

}  // namespace cleavix
