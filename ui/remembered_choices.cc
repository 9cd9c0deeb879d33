#include "remembered_choices.h"

#include "common/path_helpers.h"

namespace cleavix {

void LoadRememberedChoices(WindowSystem& ui, AppState& app) {
    app.choices =
        app.choicesPath.empty() ? DeskChoices{} : LoadDeskChoices(*app.files, app.choicesPath);
    // A folder gone since leaves the dialogs to open where they would.
    if (!app.choices.lastFolder.empty() && !app.files->Stat(app.choices.lastFolder).isDirectory)
        app.choices.lastFolder.clear();
    ui.SetDialogFolder(app.choices.lastFolder);
}

void KeepRememberedChoices(AppState& app) {
    if (app.choicesPath.empty()) return;
    (void)SaveDeskChoices(*app.files, app.choicesPath, app.choices);  // silent, as said
}

void RememberFolderOf(WindowSystem& ui, AppState& app, const std::string& path) {
    std::string folder = DirectoryPart(path);
    if (folder.empty() || folder.front() != '/') return;
    app.choices.lastFolder = std::move(folder);
    ui.SetDialogFolder(app.choices.lastFolder);
}

}  // namespace cleavix
