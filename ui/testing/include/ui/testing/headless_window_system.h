#pragma once
// The window layer in memory, for tests: every window and control is a
// record, every message box is recorded and answered from a script, timers
// fire when the test says, and modal dialogs run a script while they are open.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "ui/window/window_system.h"

namespace cleavix {

struct RecordedMessageBox {
    WindowHandle owner;
    std::string caption;
    std::string text;
    MessageButtons buttons;
};

struct HeadlessControl {
    ControlKind kind = ControlKind::kLabel;
    std::string text;
    bool readOnly = false;
    bool enabled = true;
    std::vector<std::string> items;  // list boxes, in display order
    int selection = -1;
    int progress = 0;
};

struct HeadlessWindow {
    int templateId = 0;  // dialog number; 0 for the main window
    WindowHandle owner = kNoWindow;
    bool open = true;
    bool shown = false;
    int result = 0;
    WindowEvents events;
    std::map<int, HeadlessControl> controls;
    std::map<int, int> timers;  // armed timers: number -> period
};

// The result of a modal dialog that its script left open.
inline constexpr int kLeftOpenByScript = -1;

class HeadlessWindowSystem : public WindowSystem {
  public:
    using ModalScript = std::function<void(WindowHandle dialog)>;

    HeadlessWindowSystem();

    // --- WindowSystem ---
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

    // --- scripts: what the user will do ---
    // Runs while the next dialog of that number is open (one script each).
    void OnNextModal(int dialogId, ModalScript script);
    // Runs inside RunMessageLoop, as the user of the main window.
    void OnMessageLoop(std::function<void()> script);
    // Answers for the coming message boxes, in order; a box without one gets
    // Ok, or No for a Yes/No box. An OK/Cancel box takes Cancel or else Ok.
    void AnswerNextMessageBox(MessageAnswer answer);
    void AnswerNextOpenFile(std::optional<std::string> path);        // unanswered: cancelled
    void AnswerNextOpenFiles(std::vector<std::string> paths);        // unanswered: cancelled
    void AnswerNextChooseFolder(std::optional<std::string> folder);  // unanswered: cancelled
    void AnswerNextPopup(int command);                               // unanswered: nothing chosen
    void SetOpenerStarts(bool starts);  // whether xdg-open starts and succeeds
    // Runs on the thread that shows each message box, once it is recorded
    // and before it is answered (a worker's thread for a job's boxes).
    void OnMessageBox(std::function<void(const RecordedMessageBox&)> hook);

    // --- acting as the user, on the test's thread ---
    void Click(WindowHandle window, int control);    // nothing on a disabled control
    void Command(WindowHandle window, int command);  // a menu command
    bool Type(WindowHandle window, int control, std::string_view text);  // false: read-only
    void Select(WindowHandle window, int control, int index);
    void Drop(WindowHandle window, std::vector<std::string> paths);
    void PressKey(WindowHandle window, Key key);
    bool FireTimer(WindowHandle window, int timer);  // false when it is not armed
    void RunPendingUiCalls();
    bool HasPendingUiCalls() const;
    // The user closes the window through its frame: its `closing` event may
    // refuse; a dialog that does not refuse ends with result 0.
    void RequestClose(WindowHandle window);
    // The keyboard leaves an edit field for another control of its window.
    void LeaveField(WindowHandle window, int control);
    // Runs queued calls until done() holds or the time is up.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    // --- looking ---
    WindowHandle MainWindow() const;
    std::optional<int> QuitCode() const;            // the code Quit was given, if it was called
    WindowHandle NewestDialog(int dialogId) const;  // open or closed; kNoWindow if never
    std::vector<int> ModalLog() const;              // dialog numbers in the order opened
    std::vector<RecordedMessageBox> MessageBoxes() const;
    void ClearMessageBoxes();
    std::vector<std::string> OpenedDocuments() const;
    std::vector<std::pair<int, int>> PopupRequests() const;  // (menu, submenu)
    std::vector<FileFilter> OpenFileRequests() const;
    int ChooseFolderRequests() const;
    std::string DialogFolder() const;                  // where the file dialogs would open
    HeadlessWindow Window(WindowHandle window) const;  // a copy; empty when unknown
    bool TimerArmed(WindowHandle window, int timer) const;
    int TimerPeriod(WindowHandle window, int timer) const;  // 0 when not armed

  private:
    HeadlessControl* FindControl(WindowHandle window, int control);  // lock held
    WindowEvents EventsOf(WindowHandle window);
    bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }

    mutable std::mutex mutex_;
    std::condition_variable uiCallsDone_;
    std::thread::id uiThread_;
    std::map<WindowHandle, HeadlessWindow> windows_;
    WindowHandle nextHandle_ = 1;
    WindowHandle mainWindow_ = kNoWindow;
    std::optional<int> quitCode_;
    std::vector<int> modalLog_;
    std::multimap<int, ModalScript> modalScripts_;
    std::function<void()> loopScript_;
    std::deque<MessageAnswer> answers_;
    std::deque<std::optional<std::string>> openFileAnswers_;
    std::deque<std::vector<std::string>> openFilesAnswers_;
    std::deque<std::optional<std::string>> folderAnswers_;
    int folderRequests_ = 0;
    std::string dialogFolder_;
    std::deque<int> popupAnswers_;
    bool openerStarts_ = true;
    std::function<void(const RecordedMessageBox&)> boxHook_;
    std::vector<RecordedMessageBox> boxes_;
    std::vector<std::string> documents_;
    std::vector<std::pair<int, int>> popups_;
    std::vector<FileFilter> openFileRequests_;
    std::deque<std::pair<std::function<void()>, bool*>> uiCalls_;
};

}  // namespace cleavix
