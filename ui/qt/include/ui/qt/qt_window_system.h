#pragma once
// The window layer on Qt 6 Widgets.

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "ui/window/window_system.h"

class QEventLoop;
class QTimer;

namespace cleavix {

class QtMainWindow;

class QtWindowSystem : public WindowSystem {
  public:
    QtWindowSystem();
    ~QtWindowSystem() override;

    WindowHandle CreateMainWindow(const MainWindowTemplate& cls, WindowEvents events) override;
    void ShowWindow(WindowHandle window) override;
    void DestroyWindow(WindowHandle window) override;
    int RunMessageLoop() override;
    void Quit(int exitCode) override;
    int RunModalDialog(int dialogId, WindowHandle owner, WindowEvents events) override;
    void EndDialog(WindowHandle dialog, int result) override;
    bool IsOpen(WindowHandle window) override;
    void SetText(WindowHandle window, int control, std::string_view text) override;
    std::string GetText(WindowHandle window, int control,
                        std::size_t maxBytes = kTextReadLimit) override;
    void SetReadOnly(WindowHandle window, int control, bool readOnly) override;
    bool IsReadOnly(WindowHandle window, int control) override;
    void SetEnabled(WindowHandle window, int control, bool enabled) override;
    bool IsEnabled(WindowHandle window, int control) override;
    int ListAdd(WindowHandle window, int control, std::string_view text) override;
    int ListFind(WindowHandle window, int control, std::string_view text) override;
    void ListDelete(WindowHandle window, int control, int index) override;
    int ListCount(WindowHandle window, int control) override;
    std::string ListText(WindowHandle window, int control, int index) override;
    int ListSelection(WindowHandle window, int control) override;
    void SetProgress(WindowHandle window, int control, int percent) override;
    void SetTimer(WindowHandle window, int timer, int milliseconds) override;
    void KillTimer(WindowHandle window, int timer) override;
    MessageAnswer MessageBox(WindowHandle owner, std::string_view caption, std::string_view text,
                             MessageButtons buttons) override;
    std::optional<std::string> ChooseFolder(WindowHandle owner) override;
    std::optional<std::string> OpenFileDialog(WindowHandle owner,
                                              const FileFilter& filter) override;
    std::vector<std::string> OpenFilesDialog(WindowHandle owner, const FileFilter& filter) override;
    void SetDialogFolder(std::string_view folder) override;
    void PopupMenu(WindowHandle owner, int menuId, int subMenu) override;
    void OpenDocument(std::string_view target, std::function<void()> failed) override;
    void RunOnUiThread(const std::function<void()>& call) override;

    // The widget behind a handle (for tests and screenshots); nullptr once gone.
    QWidget* Widget(WindowHandle window) const;

  private:
    struct Record {
        QPointer<QWidget> widget;
        WindowEvents events;
        std::map<int, QTimer*> timers;
        bool dialog = false;
    };

    Record* Find(WindowHandle window);
    QWidget* ControlWidget(WindowHandle window, int control);
    template <typename W>
    W* ControlAs(WindowHandle window, int control) {
        return qobject_cast<W*>(ControlWidget(window, control));
    }
    WindowEvents EventsOf(WindowHandle window);

    std::map<WindowHandle, Record> windows_;  // touched on the UI thread only
    WindowHandle nextHandle_ = 1;
    std::unique_ptr<QtMainWindow> mainWindow_;
    WindowHandle mainHandle_ = kNoWindow;
    // Message boxes shown and not yet answered, and the calls waiting for
    // none to be open before they show theirs.
    int openBoxes_ = 0;
    std::vector<QEventLoop*> boxClosed_;
    std::optional<int> quitCode_;
    QString dialogFolder_;  // where the file dialogs open; empty: Qt's choice
};

}  // namespace cleavix
