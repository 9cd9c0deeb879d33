#pragma once
// Dialog 114: the seven settings, changed on the live record. OK saves them;
// Cancel reads the file back, which undoes what the dialog changed.

#include <string>
#include <string_view>

#include "ui/app_state.h"

namespace cleavix {

inline constexpr int kGuideSwitchButton = 1010;
inline constexpr int kErrorSwitchButton = 1011;
inline constexpr int kCompressSwitchButton = 1019;
inline constexpr int kSettingsKeyField = 1012;
inline constexpr int kKeySwitchButton = 1013;
inline constexpr int kFloppyRootField = 1018;
inline constexpr int kFloppyRootBrowseButton = 1024;
inline constexpr int kRecoveryVolumesField = 1023;
inline constexpr int kSettingsOkButton = 1014;
inline constexpr int kSettingsCancelButton = 1015;
inline constexpr int kSettingsNavigatorText = 1022;
inline constexpr int kSettingsBackButton = 1017;
inline constexpr int kSettingsForwardButton = 1016;

inline constexpr int kSettingsPages = 6;

// Runs the dialog modally, owned by owner.
void RunSettingsDialog(WindowSystem& ui, AppState& app, WindowHandle owner);

void OpenSettingsDialog(WindowSystem& ui, AppState& app, WindowHandle dialog);
void SettingsDialogCommand(WindowSystem& ui, AppState& app, WindowHandle dialog, int command);

// On becomes Off; Off, and an Unstated switch too, become On.
void ToggleSwitch(Switch& field);

// The navigator's text of page (1 to 6), as reached by forward or back.
std::string_view SettingsNavigatorText(int page, bool forward);

}  // namespace cleavix
