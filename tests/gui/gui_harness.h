#pragma once
// Drives the real Qt widgets: acts in a modal window from a timer as soon as
// it is up, since a modal window blocks the code that opened it.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace cleavix {

// Runs act on the modal window named objectName once it is the active modal
// window; gives up (and records it in failed) after five seconds.
inline void OnModal(const QString& objectName, std::function<void(QWidget*)> act,
                    bool* failed = nullptr) {
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == objectName) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            act(modal);
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (failed) *failed = true;
        }
    });
    timer->start(0);
}

// Processes events until done() holds or five seconds have passed.
inline bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

template <typename W>
W* Child(QWidget* parent, int control) {
    return parent->findChild<W*>(QStringLiteral("c%1").arg(control));
}

inline void Click(QWidget* parent, int control) {
    if (auto* button = Child<QPushButton>(parent, control)) button->click();
}

// The text of the message box shown now, and presses its button.
inline QString AnswerMessageBox(QWidget* modal, QMessageBox::StandardButton button) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return {};
    const QString text = box->text();
    box->button(button)->click();
    return text;
}

}  // namespace cleavix
