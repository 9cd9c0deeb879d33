#pragma once
// The program's message boxes over the window layer.

#include <string_view>

#include "common/settings_record.h"
#include "ui/window/window_system.h"

namespace cleavix {

// A box with the caption "Cleavix" and one OK button, whatever the settings say.
void ShowMessage(WindowSystem& ui, WindowHandle owner, std::string_view text);

// The same, only while error notices are on.
void ShowErrorMessage(WindowSystem& ui, const SettingsRecord& settings, WindowHandle owner,
                      std::string_view text);

}  // namespace cleavix
