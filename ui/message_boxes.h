#pragma once
// The program's message boxes over the window layer.

#include <string>
#include <string_view>

#include "common/failure_detail.h"
#include "common/settings_record.h"
#include "ui/window/window_system.h"

namespace cleavix {

// A box with the caption "Cleavix" and one OK button, whatever the settings say.
void ShowMessage(WindowSystem& ui, WindowHandle owner, std::string_view text);

// The same, only while error notices are on.
void ShowErrorMessage(WindowSystem& ui, const SettingsRecord& settings, WindowHandle owner,
                      std::string_view text);

// The specified text with the file and the system's reason as a line of its
// own under it ("FILE: REASON"), so the text above still reads as specified
// and is translated as a whole. Without a reason (error 0), the file alone.
std::string TextWithDetail(std::string_view text, const FailureDetail& detail);

// An error box with that detail line, only while error notices are on.
void ShowErrorMessage(WindowSystem& ui, const SettingsRecord& settings, WindowHandle owner,
                      std::string_view text, const FailureDetail& detail);

}  // namespace cleavix
