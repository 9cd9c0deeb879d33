#include "message_boxes.h"

#include "common/notices.h"

namespace cleavix {

void ShowMessage(WindowSystem& ui, WindowHandle owner, std::string_view text) {
    ui.MessageBox(owner, kCaption, text, MessageButtons::kOk);
}

void ShowErrorMessage(WindowSystem& ui, const SettingsRecord& settings, WindowHandle owner,
                      std::string_view text) {
    if (SwitchIsOn(settings.errorNotices)) ShowMessage(ui, owner, text);
}

std::string TextWithDetail(std::string_view text, const FailureDetail& detail) {
    std::string shown(text);
    shown += '\n';
    // A failure the system gave no reason for (a text too long to be read
    // back) still names its file.
    shown += detail.error == 0 ? detail.path : DetailText(detail);
    return shown;
}

void ShowErrorMessage(WindowSystem& ui, const SettingsRecord& settings, WindowHandle owner,
                      std::string_view text, const FailureDetail& detail) {
    if (SwitchIsOn(settings.errorNotices)) ShowMessage(ui, owner, TextWithDetail(text, detail));
}

}  // namespace cleavix
