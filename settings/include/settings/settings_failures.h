#pragma once
// The messages for a failed read or write of the settings file, by the
// situation it happened in: the one table that the dialogs and the
// command-line tool show from.

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace cleavix {

enum class SettingsSituation {
    kStartUp,  // the read at the program's start (and before a tool's job)
    kCancel,   // the settings dialog's kCancel reads the file back
    kOk,       // the settings dialog's OK (and the tool's --set) writes it
};

// Who owns the message box.
enum class FailureOwner { kNone, kMainWindow, kDialog };

struct SettingsFailureNotice {
    std::string_view text;
    FailureOwner owner;
    bool always;  // false: only while error notices are on
};

// The notice for result in situation; nothing for Done, or for a result
// that cannot happen there.
std::optional<SettingsFailureNotice> SettingsFailure(SettingsSituation situation,
                                                     SettingsIoResult result);

// Only the notice's text, for a front end with no boxes to own; empty when
// there is no notice.
std::string_view SettingsFailureText(SettingsSituation situation, SettingsIoResult result);

// The command line's one-line notice about the settings folder (naming it)
// after LoadSettings or SaveSettings found it open to others; empty when it
// was not. The desktop program tightens the folder without a word.
std::string FolderTighteningNotice(FolderTightening tightening);

}  // namespace cleavix
