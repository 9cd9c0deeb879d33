#pragma once
// A job dialog as the owner of a running split or join. The worker calls in
// from its own thread; every call goes through the window layer, which
// carries it out on the user-interface thread and waits.
//
// The owner outlives its dialog: a dialog closed under its job (which only
// a caller of EndDialog does; the dialog's own Cancel stops the job first)
// leaves the worker's message boxes to the main window and its status texts
// to nowhere.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "common/notices.h"
#include "ui/window/window_system.h"
#include "workers/job_owner.h"

namespace cleavix {

// Message boxes of a job: caption "Cleavix", owned by the job's dialog while
// it is open, else by the main window. The prompts for another medium carry
// OK and Cancel; Cancel stops the job through `cancel`, as the dialog's
// own Cancel does.
class UiNoticeSink : public NoticeSink {
  public:
    UiNoticeSink(WindowSystem& ui, WindowHandle dialog, WindowHandle mainWindow,
                 std::atomic<bool>* cancel)
        : ui_(ui), dialog_(dialog), mainWindow_(mainWindow), cancel_(cancel) {}

    void Show(NoticeKind kind, NoticeOwner owner, std::string_view text) override;
    // The detail line goes under the text in the same box.
    void ShowWithDetail(NoticeKind kind, NoticeOwner owner, std::string_view text,
                        const FailureDetail& detail) override;
    bool AskForMedium(NoticeOwner owner, std::string_view text) override;
    bool Ask(NoticeOwner owner, std::string_view text) override;

  private:
    WindowHandle OwnerOf(NoticeOwner owner);
    MessageAnswer ShowBox(NoticeOwner owner, std::string_view text, MessageButtons buttons);
    // OK and Cancel; false, with the job told to stop, for Cancel.
    bool PromptForMedium(NoticeOwner owner, std::string_view text);

    WindowSystem& ui_;
    WindowHandle dialog_;
    WindowHandle mainWindow_;
    std::atomic<bool>* cancel_;
};

class UiJobOwner : public JobOwner {
  public:
    // statusControl: the dialog's status text. cancel: the job's stop flag.
    // ended runs on the user-interface thread with the job's result.
    UiJobOwner(WindowSystem& ui, WindowHandle dialog, WindowHandle mainWindow, int statusControl,
               std::atomic<bool>* cancel, std::function<void(int result)> ended);

    void ShowStatus(std::string_view text) override;
    NoticeSink& Notices() override { return notices_; }
    void JobEnded(int result) override;

    bool Ended() const { return ended_.load(); }
    WindowHandle dialog() const { return dialog_; }

  private:
    WindowSystem& ui_;
    WindowHandle dialog_;
    int statusControl_;
    std::function<void(int)> onEnded_;
    UiNoticeSink notices_;
    std::atomic<bool> ended_{false};
};

// The bar's percentage: bytesDone of totalBytes, truncated, kept within 0 to
// 100; 0 while nothing is known of the total.
int ProgressPercent(std::int64_t bytesDone, std::int64_t totalBytes);

}  // namespace cleavix
