#include "qt_dialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "qt_fonts.h"
#include "qt_texts.h"
#include "ui/qt/qt_controls.h"

namespace cleavix {

QtDialog::QtDialog(const DialogTemplate& dialog, QWidget* owner, bool closable)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         (closable ? Qt::WindowCloseButtonHint : Qt::WindowFlags())) {
    setObjectName(QStringLiteral("d%1").arg(dialog.id));
    setWindowTitle(ShownText(dialog.caption));
    setModal(true);
    setFont(DialogFont());
    const DialogBaseUnits base = BaseUnitsOf(font());
    setFixedSize(HorizontalUnitsToPixels(dialog.width, base),
                 VerticalUnitsToPixels(dialog.height, base));
    setAcceptDrops(dialog.acceptsFiles);
    controls_ = BuildControls(dialog, this, base, [this](int id) {
        if (onCommand) onCommand(id);
    });
    for (const auto& [id, widget] : controls_) {
        if (qobject_cast<QLineEdit*>(widget)) widget->installEventFilter(this);
    }
}

bool QtDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && onFieldLeft) {
        // A box in front or another window takes the keyboard for a while;
        // only a move to another control of the dialog leaves the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (const auto& [id, widget] : controls_) {
                if (widget == watched) onFieldLeft(id);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QtDialog::Finish(int result) {
    finishing_ = true;
    done(result);
}

QWidget* QtDialog::Control(int id) const {
    auto c = controls_.find(id);
    return c == controls_.end() ? nullptr : c->second;
}

void QtDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();  // no default button and no cancel key
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void QtDialog::closeEvent(QCloseEvent* event) {
    if (finishing_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    // The frame's button, where there is one, acts as the dialog says.
    if (onClosing && onClosing()) Finish(0);
}

void QtDialog::reject() {
    if (finishing_) QDialog::reject();
}

void QtDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void QtDialog::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedPaths(*event);
    event->acceptProposedAction();
    if (!paths.empty() && onDrop) onDrop(paths);
}

std::vector<std::string> DroppedPaths(const QDropEvent& event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event.mimeData()->urls()) {
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}

}  // namespace cleavix
