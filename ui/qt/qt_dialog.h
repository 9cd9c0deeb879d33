#pragma once
// A modal dialog drawn from its template. Only its own buttons close it:
// Enter and Escape do nothing, and the window frame's close button, shown
// only on a dialog that answers it, asks `onClosing`.

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/templates.h"

namespace cleavix {

class QtDialog : public QDialog {
  public:
    // closable: the frame carries a close button, which asks onClosing.
    QtDialog(const DialogTemplate& dialog, QWidget* owner, bool closable = false);

    // Closes the dialog with result; the one way it closes.
    void Finish(int result);

    // The widget of a numbered control, or nullptr.
    QWidget* Control(int id) const;

    std::function<void(int command)> onCommand;
    std::function<void(const std::vector<std::string>& paths)> onDrop;
    // The frame's close button; true lets the dialog close with result 0.
    std::function<bool()> onClosing;
    // The keyboard left edit field `id` for another control of the dialog.
    std::function<void(int id)> onFieldLeft;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::map<int, QWidget*> controls_;
    bool finishing_ = false;
};

// The local paths of a drop, in order.
std::vector<std::string> DroppedPaths(const QDropEvent& event);

}  // namespace cleavix
