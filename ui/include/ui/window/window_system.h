#pragma once
// The window layer: everything the dialogs' logic asks of a window system,
// by window handle and control number. Two backends carry it: Qt Widgets for
// the program and an in-memory one for the tests.
//
// Threads: every operation may be called from a worker thread. The backend
// then carries it out on the user-interface thread and waits for it, so a
// worker sees the same order of effects as the user does. Operations on a
// window that has closed do nothing (and read as empty).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/path_helpers.h"  // ListOrderLess, the order of a sorted list box
#include "resources/templates.h"

namespace cleavix {

using WindowHandle = std::uintptr_t;
inline constexpr WindowHandle kNoWindow = 0;

// A text read from a control takes at most this many bytes, as the dialogs'
// 255-byte buffers do.
inline constexpr std::size_t kTextReadLimit = 254;

// YesNo boxes carry the question icon. OkCancel is a prompt that goes on
// with OK and stops the job with Cancel; like YesNo, only its buttons
// answer it.
enum class MessageButtons { kOk, kYesNo, kOkCancel };
enum class MessageAnswer { kOk, kYes, kNo, kCancel };

enum class Key { kEnter, kEscape, kOther };

// A filter of the open-file dialog: the name the user sees and the pattern.
struct FileFilter {
    std::string name;
    std::string pattern;
};

// What a window's logic answers. Empty members are ignored.
struct WindowEvents {
    std::function<void(WindowHandle)> opened;
    std::function<void(WindowHandle, int command)> command;
    std::function<void(WindowHandle, int timer)> timer;
    std::function<void(WindowHandle, const std::vector<std::string>& paths)> dropped;
    std::function<void(WindowHandle, Key)> keyPressed;
    // The user asks to close the window through its frame; false keeps it
    // open. A dialog that answers false may still end itself (EndDialog),
    // now or later.
    std::function<bool(WindowHandle)> closing;
    // The keyboard left an edit field for another control of the same
    // window (not for another window or a box in front of it).
    std::function<void(WindowHandle, int control)> fieldLeft;
    std::function<void(WindowHandle)> destroyed;
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // The main window, made from its class; its events start with `opened`.
    virtual WindowHandle CreateMainWindow(const MainWindowTemplate& cls, WindowEvents events) = 0;
    virtual void ShowWindow(WindowHandle window) = 0;
    virtual void DestroyWindow(WindowHandle window) = 0;
    // Runs until Quit; returns its exit code.
    virtual int RunMessageLoop() = 0;
    virtual void Quit(int exitCode) = 0;

    // A modal dialog from its template, owned by owner; returns the result
    // given to EndDialog. Its `opened` event runs before it is shown. Enter and
    // Escape do nothing; the frame's close button asks `closing`, and the
    // dialog closes only through EndDialog.
    virtual int RunModalDialog(int dialogId, WindowHandle owner, WindowEvents events) = 0;
    virtual void EndDialog(WindowHandle dialog, int result) = 0;
    virtual bool IsOpen(WindowHandle window) = 0;

    // Control texts. GetText takes at most maxBytes bytes, cut before a
    // character that would not fit whole. The logic sets the program's
    // Japanese texts; a backend shows labels, buttons, captions, menus and
    // message boxes in the program's language, edit fields and list entries
    // (the user's own texts) as they are.
    virtual void SetText(WindowHandle window, int control, std::string_view text) = 0;
    virtual std::string GetText(WindowHandle window, int control,
                                std::size_t maxBytes = kTextReadLimit) = 0;
    virtual void SetReadOnly(WindowHandle window, int control, bool readOnly) = 0;
    virtual bool IsReadOnly(WindowHandle window, int control) = 0;
    // A disabled control is greyed and takes no click nor keyboard.
    virtual void SetEnabled(WindowHandle window, int control, bool enabled) = 0;
    virtual bool IsEnabled(WindowHandle window, int control) = 0;

    // A sorted list box (ListOrderLess). Indexes count from 0; -1 is none.
    virtual int ListAdd(WindowHandle window, int control, std::string_view text) = 0;
    virtual int ListFind(WindowHandle window, int control, std::string_view text) = 0;  // exact
    virtual void ListDelete(WindowHandle window, int control, int index) = 0;
    virtual int ListCount(WindowHandle window, int control) = 0;
    virtual std::string ListText(WindowHandle window, int control, int index) = 0;
    virtual int ListSelection(WindowHandle window, int control) = 0;

    // A progress bar of the range 0 to 100.
    virtual void SetProgress(WindowHandle window, int control, int percent) = 0;

    // Timers by number; arming an armed timer restarts it with the new period.
    virtual void SetTimer(WindowHandle window, int timer, int milliseconds) = 0;
    virtual void KillTimer(WindowHandle window, int timer) = 0;

    // A message box owned by owner (kNoWindow: by nobody); waits for the answer.
    virtual MessageAnswer MessageBox(WindowHandle owner, std::string_view caption,
                                     std::string_view text, MessageButtons buttons) = 0;

    // The open-file dialog; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> OpenFileDialog(WindowHandle owner,
                                                      const FileFilter& filter) = 0;

    // The same dialog choosing any number of existing files; none when
    // cancelled.
    virtual std::vector<std::string> OpenFilesDialog(WindowHandle owner,
                                                     const FileFilter& filter) = 0;

    // The desktop's folder chooser; the chosen folder, or nothing when
    // cancelled.
    virtual std::optional<std::string> ChooseFolder(WindowHandle owner) = 0;

    // The folder the open-file dialogs and the folder chooser open in from
    // now on; empty for the backend's own choice.
    virtual void SetDialogFolder(std::string_view folder) = 0;

    // Shows popup `subMenu` of menu `menuId` at the mouse cursor; the item
    // chosen reaches owner's `command` event before this returns.
    virtual void PopupMenu(WindowHandle owner, int menuId, int subMenu) = 0;

    // Hands a document path or an address to the desktop's opener
    // (xdg-open) and returns without waiting for it. `failed` runs later on
    // the user-interface thread when the document does not exist, the opener
    // cannot be started or it ends in failure (no viewer, no browser); it
    // never runs after a success.
    virtual void OpenDocument(std::string_view target, std::function<void()> failed) = 0;

    // Runs call on the user-interface thread and waits for it to finish.
    virtual void RunOnUiThread(const std::function<void()>& call) = 0;
};

// The longest prefix of text of at most maxBytes bytes that does not end
// inside a UTF-8 character.
std::string_view CutToBytes(std::string_view text, std::size_t maxBytes);

}  // namespace cleavix
