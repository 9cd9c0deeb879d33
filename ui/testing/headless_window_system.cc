#include "ui/testing/headless_window_system.h"

#include <algorithm>
#include <utility>

#include "ui/window/document_target.h"

namespace cleavix {
namespace {

HeadlessWindow WindowFromTemplate(const DialogTemplate& dialog) {
    HeadlessWindow window;
    window.templateId = dialog.id;
    for (const ControlTemplate& c : dialog.controls) {
        if (c.id == kNoControl) continue;
        HeadlessControl& control = window.controls[c.id];
        control.kind = c.kind;
        control.text = std::string(c.text);
    }
    return window;
}

template <typename T>
std::optional<T> TakeFront(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

}  // namespace

HeadlessWindowSystem::HeadlessWindowSystem() : uiThread_(std::this_thread::get_id()) {}

HeadlessControl* HeadlessWindowSystem::FindControl(WindowHandle window, int control) {
    auto w = windows_.find(window);
    if (w == windows_.end() || !w->second.open) return nullptr;
    auto c = w->second.controls.find(control);
    return c == w->second.controls.end() ? nullptr : &c->second;
}

WindowEvents HeadlessWindowSystem::EventsOf(WindowHandle window) {
    std::lock_guard lock(mutex_);
    auto w = windows_.find(window);
    if (w == windows_.end() || !w->second.open) return {};
    return w->second.events;
}

WindowHandle HeadlessWindowSystem::CreateMainWindow(const MainWindowTemplate&,
                                                    WindowEvents events) {
    WindowHandle handle;
    {
        std::lock_guard lock(mutex_);
        handle = nextHandle_++;
        HeadlessWindow& window = windows_[handle];
        window.events = events;
        mainWindow_ = handle;
    }
    if (events.opened) events.opened(handle);
    return handle;
}

void HeadlessWindowSystem::ShowWindow(WindowHandle window) {
    std::lock_guard lock(mutex_);
    auto w = windows_.find(window);
    if (w != windows_.end()) w->second.shown = true;
}

void HeadlessWindowSystem::DestroyWindow(WindowHandle window) {
    WindowEvents events;
    {
        std::lock_guard lock(mutex_);
        auto w = windows_.find(window);
        if (w == windows_.end() || !w->second.open) return;
        w->second.open = false;
        w->second.timers.clear();
        events = w->second.events;
    }
    if (events.destroyed) events.destroyed(window);
}

int HeadlessWindowSystem::RunMessageLoop() {
    std::function<void()> script;
    {
        std::lock_guard lock(mutex_);
        script = std::exchange(loopScript_, nullptr);
    }
    if (script) script();
    std::lock_guard lock(mutex_);
    return quitCode_.value_or(kLeftOpenByScript);
}

void HeadlessWindowSystem::Quit(int exitCode) {
    std::lock_guard lock(mutex_);
    if (!quitCode_) quitCode_ = exitCode;
}

int HeadlessWindowSystem::RunModalDialog(int dialogId, WindowHandle owner, WindowEvents events) {
    const DialogTemplate* dialog = FindDialogTemplate(dialogId);
    if (!dialog) return kLeftOpenByScript;
    WindowHandle handle;
    ModalScript script;
    {
        std::lock_guard lock(mutex_);
        handle = nextHandle_++;
        HeadlessWindow window = WindowFromTemplate(*dialog);
        window.owner = owner;
        window.events = events;
        windows_[handle] = std::move(window);
        modalLog_.push_back(dialogId);
        auto s = modalScripts_.find(dialogId);
        if (s != modalScripts_.end()) {
            script = std::move(s->second);
            modalScripts_.erase(s);
        }
    }
    if (events.opened) events.opened(handle);
    if (script && IsOpen(handle)) script(handle);
    std::lock_guard lock(mutex_);
    HeadlessWindow& window = windows_[handle];
    if (window.open) {
        window.open = false;
        window.timers.clear();
        window.result = kLeftOpenByScript;
    }
    return window.result;
}

void HeadlessWindowSystem::EndDialog(WindowHandle dialog, int result) {
    std::lock_guard lock(mutex_);
    auto w = windows_.find(dialog);
    if (w == windows_.end() || !w->second.open || w->second.templateId == 0) return;
    w->second.open = false;
    w->second.timers.clear();
    w->second.result = result;
}

bool HeadlessWindowSystem::IsOpen(WindowHandle window) {
    std::lock_guard lock(mutex_);
    auto w = windows_.find(window);
    return w != windows_.end() && w->second.open;
}

void HeadlessWindowSystem::SetText(WindowHandle window, int control, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (HeadlessControl* c = FindControl(window, control)) c->text = std::string(text);
}

std::string HeadlessWindowSystem::GetText(WindowHandle window, int control, std::size_t maxBytes) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    return c ? std::string(CutToBytes(c->text, maxBytes)) : std::string();
}

void HeadlessWindowSystem::SetReadOnly(WindowHandle window, int control, bool readOnly) {
    std::lock_guard lock(mutex_);
    if (HeadlessControl* c = FindControl(window, control)) c->readOnly = readOnly;
}

bool HeadlessWindowSystem::IsReadOnly(WindowHandle window, int control) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    return c && c->readOnly;
}

void HeadlessWindowSystem::SetEnabled(WindowHandle window, int control, bool enabled) {
    std::lock_guard lock(mutex_);
    if (HeadlessControl* c = FindControl(window, control)) c->enabled = enabled;
}

bool HeadlessWindowSystem::IsEnabled(WindowHandle window, int control) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    return c && c->enabled;
}

int HeadlessWindowSystem::ListAdd(WindowHandle window, int control, std::string_view text) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    if (!c) return -1;
    auto at = std::upper_bound(
        c->items.begin(), c->items.end(), text,
        [](std::string_view t, const std::string& e) { return ListOrderLess(t, e); });
    const int index = static_cast<int>(at - c->items.begin());
    c->items.insert(at, std::string(text));
    if (c->selection >= index) ++c->selection;
    return index;
}

int HeadlessWindowSystem::ListFind(WindowHandle window, int control, std::string_view text) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    if (!c) return -1;
    auto at = std::find(c->items.begin(), c->items.end(), text);
    return at == c->items.end() ? -1 : static_cast<int>(at - c->items.begin());
}

void HeadlessWindowSystem::ListDelete(WindowHandle window, int control, int index) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return;
    c->items.erase(c->items.begin() + index);
    if (c->selection == index) {
        c->selection = -1;
    } else if (c->selection > index) {
        --c->selection;
    }
}

int HeadlessWindowSystem::ListCount(WindowHandle window, int control) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    return c ? static_cast<int>(c->items.size()) : 0;
}

std::string HeadlessWindowSystem::ListText(WindowHandle window, int control, int index) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
    return c->items[index];
}

int HeadlessWindowSystem::ListSelection(WindowHandle window, int control) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    return c ? c->selection : -1;
}

void HeadlessWindowSystem::SetProgress(WindowHandle window, int control, int percent) {
    std::lock_guard lock(mutex_);
    if (HeadlessControl* c = FindControl(window, control))
        c->progress = std::clamp(percent, 0, 100);
}

void HeadlessWindowSystem::SetTimer(WindowHandle window, int timer, int milliseconds) {
    std::lock_guard lock(mutex_);
    auto w = windows_.find(window);
    if (w != windows_.end() && w->second.open) w->second.timers[timer] = milliseconds;
}

void HeadlessWindowSystem::KillTimer(WindowHandle window, int timer) {
    std::lock_guard lock(mutex_);
    auto w = windows_.find(window);
    if (w != windows_.end()) w->second.timers.erase(timer);
}

MessageAnswer HeadlessWindowSystem::MessageBox(WindowHandle owner, std::string_view caption,
                                               std::string_view text, MessageButtons buttons) {
    const RecordedMessageBox box{owner, std::string(caption), std::string(text), buttons};
    std::function<void(const RecordedMessageBox&)> hook;
    {
        std::lock_guard lock(mutex_);
        boxes_.push_back(box);
        hook = boxHook_;
    }
    if (hook) hook(box);
    std::lock_guard lock(mutex_);
    const MessageAnswer fallback =
        buttons == MessageButtons::kYesNo ? MessageAnswer::kNo : MessageAnswer::kOk;
    const MessageAnswer answer = TakeFront(answers_).value_or(fallback);
    switch (buttons) {
        case MessageButtons::kOk:
            return MessageAnswer::kOk;
        case MessageButtons::kOkCancel:
            return answer == MessageAnswer::kCancel ? MessageAnswer::kCancel : MessageAnswer::kOk;
        case MessageButtons::kYesNo:
            break;
    }
    return answer == MessageAnswer::kYes ? MessageAnswer::kYes : MessageAnswer::kNo;
}

std::vector<std::string> HeadlessWindowSystem::OpenFilesDialog(WindowHandle,
                                                               const FileFilter& filter) {
    std::lock_guard lock(mutex_);
    openFileRequests_.push_back(filter);
    return TakeFront(openFilesAnswers_).value_or(std::vector<std::string>{});
}

std::optional<std::string> HeadlessWindowSystem::OpenFileDialog(WindowHandle,
                                                                const FileFilter& filter) {
    std::lock_guard lock(mutex_);
    openFileRequests_.push_back(filter);
    return TakeFront(openFileAnswers_).value_or(std::nullopt);
}

void HeadlessWindowSystem::SetDialogFolder(std::string_view folder) {
    std::lock_guard lock(mutex_);
    dialogFolder_ = std::string(folder);
}

std::string HeadlessWindowSystem::DialogFolder() const {
    std::lock_guard lock(mutex_);
    return dialogFolder_;
}

std::optional<std::string> HeadlessWindowSystem::ChooseFolder(WindowHandle) {
    std::lock_guard lock(mutex_);
    ++folderRequests_;
    return TakeFront(folderAnswers_).value_or(std::nullopt);
}

void HeadlessWindowSystem::PopupMenu(WindowHandle owner, int menuId, int subMenu) {
    std::optional<int> chosen;
    {
        std::lock_guard lock(mutex_);
        popups_.emplace_back(menuId, subMenu);
        chosen = TakeFront(popupAnswers_);
    }
    if (chosen) Command(owner, *chosen);
}

void HeadlessWindowSystem::OpenDocument(std::string_view target, std::function<void()> failed) {
    bool fails = false;
    {
        std::lock_guard lock(mutex_);
        documents_.emplace_back(target);
        fails = CheckDocumentTarget(target) != 0 || !openerStarts_;
    }
    // The opener's end is not waited for: its failure is reported as soon
    // as it is known, here at once.
    if (fails) failed();
}

void HeadlessWindowSystem::RunOnUiThread(const std::function<void()>& call) {
    if (OnUiThread()) {
        call();
        return;
    }
    bool done = false;
    std::unique_lock lock(mutex_);
    uiCalls_.emplace_back(call, &done);
    uiCallsDone_.wait(lock, [&] { return done; });
}

void HeadlessWindowSystem::RunPendingUiCalls() {
    for (;;) {
        std::pair<std::function<void()>, bool*> next;
        {
            std::lock_guard lock(mutex_);
            if (uiCalls_.empty()) return;
            next = std::move(uiCalls_.front());
            uiCalls_.pop_front();
        }
        next.first();
        std::lock_guard lock(mutex_);
        *next.second = true;
        uiCallsDone_.notify_all();
    }
}

bool HeadlessWindowSystem::PumpUntil(const std::function<bool()>& done,
                                     std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        RunPendingUiCalls();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void HeadlessWindowSystem::OnNextModal(int dialogId, ModalScript script) {
    std::lock_guard lock(mutex_);
    modalScripts_.emplace(dialogId, std::move(script));
}

void HeadlessWindowSystem::OnMessageLoop(std::function<void()> script) {
    std::lock_guard lock(mutex_);
    loopScript_ = std::move(script);
}

void HeadlessWindowSystem::AnswerNextMessageBox(MessageAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void HeadlessWindowSystem::AnswerNextChooseFolder(std::optional<std::string> folder) {
    std::lock_guard lock(mutex_);
    folderAnswers_.push_back(std::move(folder));
}

void HeadlessWindowSystem::AnswerNextOpenFiles(std::vector<std::string> paths) {
    std::lock_guard lock(mutex_);
    openFilesAnswers_.push_back(std::move(paths));
}

void HeadlessWindowSystem::AnswerNextOpenFile(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    openFileAnswers_.push_back(std::move(path));
}

void HeadlessWindowSystem::AnswerNextPopup(int command) {
    std::lock_guard lock(mutex_);
    popupAnswers_.push_back(command);
}

void HeadlessWindowSystem::OnMessageBox(std::function<void(const RecordedMessageBox&)> hook) {
    std::lock_guard lock(mutex_);
    boxHook_ = std::move(hook);
}

bool HeadlessWindowSystem::HasPendingUiCalls() const {
    std::lock_guard lock(mutex_);
    return !uiCalls_.empty();
}

void HeadlessWindowSystem::RequestClose(WindowHandle window) {
    WindowEvents events = EventsOf(window);
    if (events.closing && !events.closing(window)) return;
    if (Window(window).templateId != 0) {
        EndDialog(window, 0);
    } else {
        DestroyWindow(window);
    }
}

void HeadlessWindowSystem::LeaveField(WindowHandle window, int control) {
    WindowEvents events = EventsOf(window);
    if (events.fieldLeft) events.fieldLeft(window, control);
}

void HeadlessWindowSystem::SetOpenerStarts(bool starts) {
    std::lock_guard lock(mutex_);
    openerStarts_ = starts;
}

void HeadlessWindowSystem::Click(WindowHandle window, int control) {
    {
        std::lock_guard lock(mutex_);
        const HeadlessControl* c = FindControl(window, control);
        if (c && !c->enabled) return;
    }
    Command(window, control);
}

void HeadlessWindowSystem::Command(WindowHandle window, int command) {
    WindowEvents events = EventsOf(window);
    if (events.command) events.command(window, command);
}

bool HeadlessWindowSystem::Type(WindowHandle window, int control, std::string_view text) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    if (!c || c->readOnly) return false;
    c->text = std::string(text);
    return true;
}

void HeadlessWindowSystem::Select(WindowHandle window, int control, int index) {
    std::lock_guard lock(mutex_);
    HeadlessControl* c = FindControl(window, control);
    if (c && index >= -1 && index < static_cast<int>(c->items.size())) c->selection = index;
}

void HeadlessWindowSystem::Drop(WindowHandle window, std::vector<std::string> paths) {
    WindowEvents events = EventsOf(window);
    if (events.dropped) events.dropped(window, paths);
}

void HeadlessWindowSystem::PressKey(WindowHandle window, Key key) {
    WindowEvents events = EventsOf(window);
    if (events.keyPressed) events.keyPressed(window, key);
}

bool HeadlessWindowSystem::FireTimer(WindowHandle window, int timer) {
    if (!TimerArmed(window, timer)) return false;
    WindowEvents events = EventsOf(window);
    if (events.timer) events.timer(window, timer);
    return true;
}

WindowHandle HeadlessWindowSystem::MainWindow() const {
    std::lock_guard lock(mutex_);
    return mainWindow_;
}

std::optional<int> HeadlessWindowSystem::QuitCode() const {
    std::lock_guard lock(mutex_);
    return quitCode_;
}

WindowHandle HeadlessWindowSystem::NewestDialog(int dialogId) const {
    std::lock_guard lock(mutex_);
    for (auto w = windows_.rbegin(); w != windows_.rend(); ++w) {
        if (w->second.templateId == dialogId) return w->first;
    }
    return kNoWindow;
}

std::vector<int> HeadlessWindowSystem::ModalLog() const {
    std::lock_guard lock(mutex_);
    return modalLog_;
}

std::vector<RecordedMessageBox> HeadlessWindowSystem::MessageBoxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

void HeadlessWindowSystem::ClearMessageBoxes() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
}

std::vector<std::string> HeadlessWindowSystem::OpenedDocuments() const {
    std::lock_guard lock(mutex_);
    return documents_;
}

std::vector<std::pair<int, int>> HeadlessWindowSystem::PopupRequests() const {
    std::lock_guard lock(mutex_);
    return popups_;
}

int HeadlessWindowSystem::ChooseFolderRequests() const {
    std::lock_guard lock(mutex_);
    return folderRequests_;
}

std::vector<FileFilter> HeadlessWindowSystem::OpenFileRequests() const {
    std::lock_guard lock(mutex_);
    return openFileRequests_;
}

HeadlessWindow HeadlessWindowSystem::Window(WindowHandle window) const {
    std::lock_guard lock(mutex_);
    auto w = windows_.find(window);
    return w == windows_.end() ? HeadlessWindow{} : w->second;
}

bool HeadlessWindowSystem::TimerArmed(WindowHandle window, int timer) const {
    return TimerPeriod(window, timer) != 0;
}

int HeadlessWindowSystem::TimerPeriod(WindowHandle window, int timer) const {
    std::lock_guard lock(mutex_);
    auto w = windows_.find(window);
    if (w == windows_.end()) return 0;
    auto t = w->second.timers.find(timer);
    return t == w->second.timers.end() ? 0 : t->second;
}

}  // namespace cleavix
