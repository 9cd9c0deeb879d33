#pragma once
// The desktop's last choices as the job dialogs use them: read as a dialog
// opens, kept as its job starts, so what a job was started with is what the
// next dialog offers.

#include <string>

#include "ui/app_state.h"

namespace cleavix {

// Reads app.choices from its file (the defaults without one) and has the
// file dialogs open in the last folder.
void LoadRememberedChoices(WindowSystem& ui, AppState& app);

// Keeps app.choices in its file; a failure is silent, the choices being a
// convenience and the job going on either way.
void KeepRememberedChoices(AppState& app);

// A file or folder the user chose: the file dialogs open in its folder from
// now on.
void RememberFolderOf(WindowSystem& ui, AppState& app, const std::string& path);

}  // namespace cleavix
