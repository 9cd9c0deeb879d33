#include "qt_main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>

#include "qt_dialog.h"
#include "qt_fonts.h"
#include "qt_texts.h"
#include "ui/qt/qt_controls.h"

namespace cleavix {
namespace {

// The frame that the outer size was drawn for: 3-pixel borders and a
// 19-pixel caption. Used while the window system reports no frame of its own.
constexpr int kClassicFrameWidth = 6;
constexpr int kClassicFrameHeight = 25;

}  // namespace

void AddMenuItems(QMenu* menu, std::span<const MenuItemTemplate> items,
                  const std::function<void(int)>& onCommand) {
    for (const MenuItemTemplate& item : items) {
        switch (item.kind) {
            case MenuItemKind::kCommand: {
                QAction* action = menu->addAction(ShownText(item.text));
                const int command = item.command;
                QObject::connect(action, &QAction::triggered, menu,
                                 [onCommand, command] { onCommand(command); });
                break;
            }
            case MenuItemKind::kSeparator:
                menu->addSeparator();
                break;
            case MenuItemKind::kPopup:
                AddMenuItems(menu->addMenu(ShownText(item.text)), item.children, onCommand);
                break;
        }
    }
}

QtMainWindow::QtMainWindow(const MainWindowTemplate& cls)
    : outerWidth_(cls.outerWidth), outerHeight_(cls.outerHeight) {
    setObjectName(UserText(cls.className));
    setWindowTitle(ShownText(cls.title));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(LoadImage(cls.iconImage)));
    setFont(DialogFont());
    setAcceptDrops(cls.acceptsFiles);
    setFocusPolicy(Qt::StrongFocus);

    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("background"));
    QPalette palette = background->palette();
    palette.setBrush(QPalette::Window, QBrush(LoadImage(cls.backgroundImage)));  // tiles
    background->setPalette(palette);
    background->setAutoFillBackground(true);
    setCentralWidget(background);

    BuildMenu(cls.menu);
    KeepOuterSize();
}

void QtMainWindow::BuildMenu(int menuId) {
    const MenuTemplate* menu = FindMenuTemplate(menuId);
    if (!menu) return;
    auto report = [this](int command) {
        if (onCommand) onCommand(command);
    };
    for (const MenuItemTemplate& item : menu->items) {
        if (item.kind == MenuItemKind::kCommand) {
            QAction* action = menuBar()->addAction(ShownText(item.text));
            const int command = item.command;
            connect(action, &QAction::triggered, this, [report, command] { report(command); });
        } else if (item.kind == MenuItemKind::kPopup) {
            AddMenuItems(menuBar()->addMenu(ShownText(item.text)), item.children, report);
        }
    }
}

void QtMainWindow::KeepOuterSize() {
    // The size is given with its frame; the window system draws the frame, so
    // the part left to us is the outer size less the frame it reports.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        frame = {kClassicFrameWidth, kClassicFrameHeight};
    const QSize client(outerWidth_ - frame.width(), outerHeight_ - frame.height());
    if (client != minimumSize() || client != maximumSize()) setFixedSize(client);
}

void QtMainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    QTimer::singleShot(0, this, [this] { KeepOuterSize(); });
}

// A window manager reports its frame some time after the window is mapped,
// and then moves the framed window (X11 tells the client so by a configure
// event); the frame is read afresh at each move and resize. Once the client
// area has its size for that frame, setting it again changes nothing.
void QtMainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    KeepOuterSize();
}

void QtMainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    KeepOuterSize();
}

void QtMainWindow::keyPressEvent(QKeyEvent* event) {
    if (!onKey) return;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            onKey(Key::kEnter);
            break;
        case Qt::Key_Escape:
            onKey(Key::kEscape);
            break;
        default:
            onKey(Key::kOther);
    }
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
    if (onClosing && !onClosing()) {
        event->ignore();
        return;
    }
    event->accept();
    if (onClosed) onClosed();
}

void QtMainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void QtMainWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedPaths(*event);
    event->acceptProposedAction();
    if (!paths.empty() && onDrop) onDrop(paths);
}

}  // namespace cleavix
