#pragma once
// The messages for a failed read or write of the settings file, by the
// situation it happened in.

#include <optional>
#include <string_view>

#include "settings/settings_file.h"

namespace cleavix {

enum class SettingsSituation { StartUp, Cancel, Ok };

// Who owns the message box.
enum class FailureOwner { None, MainWindow, Dialog };

struct SettingsFailureNotice {
    std::string_view text;
    FailureOwner owner;
    bool always;  // false: only while error notices are on
};

// The notice for result in situation; nothing for Done.
std::optional<SettingsFailureNotice> SettingsFailure(SettingsSituation situation,
                                                     SettingsIoResult result);

}  // namespace cleavix

#include "common/settings_record.h"
#include "ui/window/window_system.h"

namespace cleavix {

// Shows the notice for result, if any, with its owner and gating.
void ReportSettingsFailure(WindowSystem& ui, const SettingsRecord& settings,
                           SettingsSituation situation, SettingsIoResult result,
                           WindowHandle mainWindow, WindowHandle dialog);

}  // namespace cleavix
