#include "ui/qt/qt_window_system.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <thread>
#include <type_traits>

#include "qt_dialog.h"
#include "qt_main_window.h"
#include "qt_static_text.h"
#include "qt_texts.h"
#include "ui/window/document_target.h"

namespace cleavix {
namespace {

// Runs f on the user-interface thread and waits for its result.
template <typename F>
auto OnUi(F&& f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (QThread::currentThread() == qApp->thread()) return f();
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(
            qApp, [&] { f(); }, Qt::BlockingQueuedConnection);
    } else {
        R result{};
        QMetaObject::invokeMethod(
            qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// "*.*" means every file on the system it came from; here that is "*".
QString QtFilter(const FileFilter& filter) {
    const QString pattern =
        filter.pattern == "*.*" ? QStringLiteral("*") : UserText(filter.pattern);
    return ShownText(filter.name) + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

// A message box that only its buttons answer. A Yes/No box takes neither
// Escape nor the frame's close button for No, as the program's boxes on the
// system it was designed for do not.
class ProgramMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;
    bool question = false;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (question && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (question && event->spontaneous()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// Watches a started opener without blocking: its exit, seen through a
// process file descriptor, reaps it and reports a failure. Where the system
// has no such descriptor the opener is only reaped.
void WatchOpener(int pid, std::function<void()> failed) {
    ProcessRunner& runner = SystemProcessRunner();
    const int fd = runner.EndWatch(pid);
    if (fd < 0) {
        std::thread([pid, &runner] { (void)runner.Wait(pid); }).detach();
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, fd, pid, &runner, failed = std::move(failed)] {
                         notifier->setEnabled(false);
                         const std::optional<ProcessExit> end = runner.TakeExit(pid, fd);
                         notifier->deleteLater();
                         if (!end || !end->succeeded()) failed();
                     });
}

}  // namespace

QtWindowSystem::QtWindowSystem() = default;
QtWindowSystem::~QtWindowSystem() = default;

QtWindowSystem::Record* QtWindowSystem::Find(WindowHandle window) {
    auto w = windows_.find(window);
    if (w == windows_.end() || !w->second.widget) return nullptr;
    return &w->second;
}

WindowEvents QtWindowSystem::EventsOf(WindowHandle window) {
    Record* record = Find(window);
    return record ? record->events : WindowEvents{};
}

QWidget* QtWindowSystem::ControlWidget(WindowHandle window, int control) {
    Record* record = Find(window);
    if (!record || !record->dialog) return nullptr;
    return static_cast<QtDialog*>(record->widget.data())->Control(control);
}

QWidget* QtWindowSystem::Widget(WindowHandle window) const {
    auto w = windows_.find(window);
    return w == windows_.end() ? nullptr : w->second.widget.data();
}

WindowHandle QtWindowSystem::CreateMainWindow(const MainWindowTemplate& cls, WindowEvents events) {
    return OnUi([&] {
        const WindowHandle handle = nextHandle_++;
        mainWindow_ = std::make_unique<QtMainWindow>(cls);
        mainHandle_ = handle;
        QtMainWindow* window = mainWindow_.get();
        windows_[handle] = Record{window, events, {}, false};
        window->onCommand = [this, handle](int command) {
            WindowEvents e = EventsOf(handle);
            if (e.command) e.command(handle, command);
        };
        window->onDrop = [this, handle](const std::vector<std::string>& paths) {
            WindowEvents e = EventsOf(handle);
            if (e.dropped) e.dropped(handle, paths);
        };
        window->onKey = [this, handle](Key key) {
            WindowEvents e = EventsOf(handle);
            if (e.keyPressed) e.keyPressed(handle, key);
        };
        window->onClosing = [this, handle] {
            WindowEvents e = EventsOf(handle);
            return !e.closing || e.closing(handle);
        };
        window->onClosed = [this, handle] {
            WindowEvents e = EventsOf(handle);
            if (e.destroyed) e.destroyed(handle);
        };
        if (events.opened) events.opened(handle);
        return handle;
    });
}

void QtWindowSystem::ShowWindow(WindowHandle window) {
    OnUi([&] {
        if (Record* record = Find(window)) record->widget->show();
    });
}

void QtWindowSystem::DestroyWindow(WindowHandle window) {
    OnUi([&] {
        Record* record = Find(window);
        if (!record) return;
        WindowEvents events = record->events;
        record->widget->hide();
        windows_.erase(window);
        if (events.destroyed) events.destroyed(window);
    });
}

int QtWindowSystem::RunMessageLoop() {
    // A quit asked for before the loop runs (from inside a message box's own
    // loop, say) ends only that inner loop; it must still end the program.
    if (quitCode_) return *quitCode_;
    return QApplication::exec();
}

void QtWindowSystem::Quit(int exitCode) {
    OnUi([&] {
        if (!quitCode_) quitCode_ = exitCode;
        QApplication::exit(exitCode);
    });
}

int QtWindowSystem::RunModalDialog(int dialogId, WindowHandle owner, WindowEvents events) {
    return OnUi([&] {
        const DialogTemplate* dialogTemplate = FindDialogTemplate(dialogId);
        if (!dialogTemplate) return -1;
        QtDialog dialog(*dialogTemplate, Widget(owner), static_cast<bool>(events.closing));
        const WindowHandle handle = nextHandle_++;
        windows_[handle] = Record{&dialog, events, {}, true};
        dialog.onClosing = [this, handle] {
            WindowEvents e = EventsOf(handle);
            return e.closing && e.closing(handle);
        };
        dialog.onFieldLeft = [this, handle](int control) {
            WindowEvents e = EventsOf(handle);
            if (e.fieldLeft) e.fieldLeft(handle, control);
        };
        dialog.onCommand = [this, handle](int command) {
            WindowEvents e = EventsOf(handle);
            if (e.command) e.command(handle, command);
        };
        dialog.onDrop = [this, handle](const std::vector<std::string>& paths) {
            WindowEvents e = EventsOf(handle);
            if (e.dropped) e.dropped(handle, paths);
        };
        if (events.opened) events.opened(handle);
        const int result = Find(handle) ? dialog.exec() : dialog.result();
        windows_.erase(handle);
        return result;
    });
}

void QtWindowSystem::EndDialog(WindowHandle dialog, int result) {
    OnUi([&] {
        Record* record = Find(dialog);
        if (!record || !record->dialog) return;
        for (auto& [id, timer] : record->timers) timer->stop();
        static_cast<QtDialog*>(record->widget.data())->Finish(result);
        windows_.erase(dialog);
    });
}

bool QtWindowSystem::IsOpen(WindowHandle window) {
    return OnUi([&] { return Find(window) != nullptr; });
}

void QtWindowSystem::SetText(WindowHandle window, int control, std::string_view text) {
    OnUi([&] {
        QWidget* widget = ControlWidget(window, control);
        if (auto* label = dynamic_cast<QtStaticText*>(widget)) label->setText(ShownText(text));
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(UserText(text));
        if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(ShownText(text));
    });
}

std::string QtWindowSystem::GetText(WindowHandle window, int control, std::size_t maxBytes) {
    const QString text = OnUi([&] {
        QWidget* widget = ControlWidget(window, control);
        if (auto* label = dynamic_cast<QtStaticText*>(widget)) return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
        if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
        return QString();
    });
    const QByteArray bytes = text.toUtf8();
    return std::string(CutToBytes(std::string_view(bytes.constData(), bytes.size()), maxBytes));
}

void QtWindowSystem::SetReadOnly(WindowHandle window, int control, bool readOnly) {
    OnUi([&] {
        auto* edit = ControlAs<QLineEdit>(window, control);
        if (!edit) return;
        edit->setReadOnly(readOnly);
        // A read-only field looks it: the dialog's grey in place of the
        // field's white, as on the system the dialogs were drawn for.
        QPalette palette = edit->palette();
        const QPalette normal = QApplication::palette(edit);
        palette.setColor(QPalette::Base,
                         normal.color(readOnly ? QPalette::Window : QPalette::Base));
        edit->setPalette(palette);
    });
}

bool QtWindowSystem::IsReadOnly(WindowHandle window, int control) {
    return OnUi([&] {
        auto* edit = ControlAs<QLineEdit>(window, control);
        return edit && edit->isReadOnly();
    });
}

void QtWindowSystem::SetEnabled(WindowHandle window, int control, bool enabled) {
    OnUi([&] {
        if (QWidget* widget = ControlWidget(window, control)) widget->setEnabled(enabled);
    });
}

bool QtWindowSystem::IsEnabled(WindowHandle window, int control) {
    return OnUi([&] {
        QWidget* widget = ControlWidget(window, control);
        return widget && widget->isEnabled();
    });
}

int QtWindowSystem::ListAdd(WindowHandle window, int control, std::string_view text) {
    return OnUi([&] {
        auto* list = ControlAs<QListWidget>(window, control);
        if (!list) return -1;
        int index = list->count();
        for (int i = 0; i < list->count(); ++i) {
            const QByteArray item = list->item(i)->text().toUtf8();
            if (ListOrderLess(text, std::string_view(item.constData(), item.size()))) {
                index = i;
                break;
            }
        }
        list->insertItem(index, UserText(text));
        return index;
    });
}

int QtWindowSystem::ListFind(WindowHandle window, int control, std::string_view text) {
    return OnUi([&] {
        auto* list = ControlAs<QListWidget>(window, control);
        if (!list) return -1;
        const QString wanted = UserText(text);
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text() == wanted) return i;
        }
        return -1;
    });
}

void QtWindowSystem::ListDelete(WindowHandle window, int control, int index) {
    OnUi([&] {
        auto* list = ControlAs<QListWidget>(window, control);
        if (list && index >= 0 && index < list->count()) delete list->takeItem(index);
    });
}

int QtWindowSystem::ListCount(WindowHandle window, int control) {
    return OnUi([&] {
        auto* list = ControlAs<QListWidget>(window, control);
        return list ? list->count() : 0;
    });
}

std::string QtWindowSystem::ListText(WindowHandle window, int control, int index) {
    return OnUi([&] {
        auto* list = ControlAs<QListWidget>(window, control);
        if (!list || index < 0 || index >= list->count()) return std::string();
        return list->item(index)->text().toStdString();
    });
}

int QtWindowSystem::ListSelection(WindowHandle window, int control) {
    return OnUi([&] {
        auto* list = ControlAs<QListWidget>(window, control);
        if (!list) return -1;
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->row(selected.front());
    });
}

void QtWindowSystem::SetProgress(WindowHandle window, int control, int percent) {
    OnUi([&] {
        if (auto* bar = ControlAs<QProgressBar>(window, control))
            bar->setValue(std::clamp(percent, 0, 100));
    });
}

void QtWindowSystem::SetTimer(WindowHandle window, int timer, int milliseconds) {
    OnUi([&] {
        Record* record = Find(window);
        if (!record) return;
        QTimer*& t = record->timers[timer];
        if (!t) {
            t = new QTimer(record->widget);
            QObject::connect(t, &QTimer::timeout, record->widget, [this, window, timer] {
                WindowEvents e = EventsOf(window);
                if (e.timer) e.timer(window, timer);
            });
        }
        t->start(milliseconds);
    });
}

void QtWindowSystem::KillTimer(WindowHandle window, int timer) {
    OnUi([&] {
        Record* record = Find(window);
        if (!record) return;
        auto t = record->timers.find(timer);
        if (t != record->timers.end()) t->second->stop();
    });
}

MessageAnswer QtWindowSystem::MessageBox(WindowHandle owner, std::string_view caption,
                                         std::string_view text, MessageButtons buttons) {
    return OnUi([&] {
        // One box at a time: a box asked for while another is open (a
        // worker's question during a refusal's box) waits until that one is
        // answered, so no key meant for the one is taken by the other.
        if (openBoxes_ > 0) {
            QEventLoop wait;
            boxClosed_.push_back(&wait);
            while (openBoxes_ > 0) wait.exec();
            boxClosed_.erase(std::find(boxClosed_.begin(), boxClosed_.end(), &wait));
        }
        // A box whose owner has closed stands over the main window.
        QWidget* ownerWidget = Widget(owner);
        if (!ownerWidget && owner != kNoWindow) ownerWidget = Widget(mainHandle_);
        ProgramMessageBox box(ownerWidget);
        box.setObjectName(QStringLiteral("messageBox"));
        box.setWindowTitle(ShownText(caption));
        box.setTextFormat(Qt::PlainText);
        box.setText(ShownText(text));
        box.question = buttons != MessageButtons::kOk;
        switch (buttons) {
            case MessageButtons::kYesNo:
                box.setIcon(QMessageBox::Question);
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                break;
            case MessageButtons::kOkCancel:
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                break;
            case MessageButtons::kOk:
                box.setStandardButtons(QMessageBox::Ok);
                break;
        }
        // Counted open from its showing until it is answered (or the
        // program ends under it), not until its call returns.
        bool open = true;
        ++openBoxes_;
        const auto closed = [this, &open] {
            if (!open) return;
            open = false;
            --openBoxes_;
            for (QEventLoop* loop : boxClosed_) loop->quit();
        };
        QObject::connect(&box, &QDialog::finished, &box, closed);
        // The newest box takes the keyboard, over whatever was in front.
        QTimer::singleShot(0, &box, [&box] {
            box.raise();
            box.activateWindow();
        });
        const int answer = box.exec();
        closed();
        switch (buttons) {
            case MessageButtons::kYesNo:
                return answer == QMessageBox::Yes ? MessageAnswer::kYes : MessageAnswer::kNo;
            case MessageButtons::kOkCancel:
                return answer == QMessageBox::Cancel ? MessageAnswer::kCancel : MessageAnswer::kOk;
            case MessageButtons::kOk:
                break;
        }
        return MessageAnswer::kOk;
    });
}

std::optional<std::string> QtWindowSystem::OpenFileDialog(WindowHandle owner,
                                                          const FileFilter& filter) {
    return OnUi([&]() -> std::optional<std::string> {
        QFileDialog dialog(Widget(owner));
        dialog.setObjectName(QStringLiteral("openFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!dialogFolder_.isEmpty()) dialog.setDirectory(dialogFolder_);
        dialog.setNameFilter(QtFilter(filter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front().toStdString();
    });
}

std::vector<std::string> QtWindowSystem::OpenFilesDialog(WindowHandle owner,
                                                         const FileFilter& filter) {
    return OnUi([&] {
        QFileDialog dialog(Widget(owner));
        dialog.setObjectName(QStringLiteral("openFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        if (!dialogFolder_.isEmpty()) dialog.setDirectory(dialogFolder_);
        dialog.setNameFilter(QtFilter(filter));
        std::vector<std::string> paths;
        if (dialog.exec() != QDialog::Accepted) return paths;
        for (const QString& path : dialog.selectedFiles()) paths.push_back(path.toStdString());
        return paths;
    });
}

void QtWindowSystem::SetDialogFolder(std::string_view folder) {
    OnUi(
        [&] { dialogFolder_ = QString::fromUtf8(folder.data(), static_cast<int>(folder.size())); });
}

std::optional<std::string> QtWindowSystem::ChooseFolder(WindowHandle owner) {
    return OnUi([&]() -> std::optional<std::string> {
        // Qt's own dialog, as for files, so that it speaks the program's
        // language.
        const QString folder = QFileDialog::getExistingDirectory(
            Widget(owner), QString(), dialogFolder_,
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (folder.isEmpty()) return std::nullopt;
        return folder.toStdString();
    });
}

void QtWindowSystem::PopupMenu(WindowHandle owner, int menuId, int subMenu) {
    OnUi([&] {
        const MenuTemplate* menu = FindMenuTemplate(menuId);
        if (!menu || subMenu < 0 || subMenu >= static_cast<int>(menu->items.size())) return;
        QMenu popup(Widget(owner));
        popup.setObjectName(QStringLiteral("popupMenu"));
        int chosen = 0;
        AddMenuItems(&popup, menu->items[subMenu].children,
                     [&chosen](int command) { chosen = command; });
        popup.exec(QCursor::pos());
        if (chosen == 0) return;
        WindowEvents e = EventsOf(owner);
        if (e.command) e.command(owner, chosen);
    });
}

void QtWindowSystem::OpenDocument(std::string_view target, std::function<void()> failed) {
    OnUi([&] {
        if (CheckDocumentTarget(target) != 0) {
            failed();
            return;
        }
        const int pid = SpawnXdgOpen(target);
        if (pid < 0) {
            failed();
            return;
        }
        WatchOpener(pid, std::move(failed));
    });
}

void QtWindowSystem::RunOnUiThread(const std::function<void()>& call) {
    OnUi([&] { call(); });
}

}  // namespace cleavix
