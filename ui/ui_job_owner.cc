#include "ui/ui_job_owner.h"

#include <algorithm>

#include "engine/messages.h"
#include "message_boxes.h"

namespace cleavix {

WindowHandle UiNoticeSink::OwnerOf(NoticeOwner owner) {
    switch (owner) {
        case NoticeOwner::kJob:
            return ui_.IsOpen(dialog_) ? dialog_ : mainWindow_;
        case NoticeOwner::kMainWindow:
            return mainWindow_;
        case NoticeOwner::kNone:
            break;
    }
    return kNoWindow;
}

MessageAnswer UiNoticeSink::ShowBox(NoticeOwner owner, std::string_view text,
                                    MessageButtons buttons) {
    // The owner is chosen and the box shown in one call on the
    // user-interface thread: a dialog that closes in between would leave the
    // box with no owner at all.
    MessageAnswer answer = MessageAnswer::kNo;
    ui_.RunOnUiThread([&] { answer = ui_.MessageBox(OwnerOf(owner), kCaption, text, buttons); });
    return answer;
}

bool UiNoticeSink::PromptForMedium(NoticeOwner owner, std::string_view text) {
    if (ShowBox(owner, text, MessageButtons::kOkCancel) == MessageAnswer::kOk) return true;
    if (cancel_ != nullptr) cancel_->store(true);
    return false;
}

void UiNoticeSink::Show(NoticeKind kind, NoticeOwner owner, std::string_view text) {
    // The split's prompt for the next disk is a notice of its own; the job
    // looks at its stop flag once it has been answered.
    const std::string_view nextFloppy = kMsgNextFloppy;
    if (kind == NoticeKind::kAlways && text.size() >= nextFloppy.size() &&
        text.substr(text.size() - nextFloppy.size()) == nextFloppy) {
        (void)PromptForMedium(owner, text);
        return;
    }
    ShowBox(owner, text, MessageButtons::kOk);
}

bool UiNoticeSink::AskForMedium(NoticeOwner owner, std::string_view text) {
    return PromptForMedium(owner, text);
}

void UiNoticeSink::ShowWithDetail(NoticeKind, NoticeOwner owner, std::string_view text,
                                  const FailureDetail& detail) {
    ShowBox(owner, TextWithDetail(text, detail), MessageButtons::kOk);
}

bool UiNoticeSink::Ask(NoticeOwner owner, std::string_view text) {
    return ShowBox(owner, text, MessageButtons::kYesNo) == MessageAnswer::kYes;
}

UiJobOwner::UiJobOwner(WindowSystem& ui, WindowHandle dialog, WindowHandle mainWindow,
                       int statusControl, std::atomic<bool>* cancel,
                       std::function<void(int result)> ended)
    : ui_(ui),
      dialog_(dialog),
      statusControl_(statusControl),
      onEnded_(std::move(ended)),
      notices_(ui, dialog, mainWindow, cancel) {}

void UiJobOwner::ShowStatus(std::string_view text) {
    ui_.SetText(dialog_, statusControl_, text);
}

void UiJobOwner::JobEnded(int result) {
    ui_.RunOnUiThread([&] {
        ended_ = true;
        if (onEnded_) onEnded_(result);
    });
}

int ProgressPercent(std::int64_t bytesDone, std::int64_t totalBytes) {
    if (bytesDone <= 0 || totalBytes <= 0) return 0;
    const __int128 percent = static_cast<__int128>(bytesDone) * 100 / totalBytes;
    return static_cast<int>(std::min<__int128>(percent, 100));
}

}  // namespace cleavix
