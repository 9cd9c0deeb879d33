#pragma once
// A modal dialog drawn from its template. Only its own buttons close it:
// Enter, Escape and the window frame do nothing.

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/templates.h"

namespace cleavix {

class QtDialog : public QDialog {
  public:
    QtDialog(const DialogTemplate& dialog, QWidget* owner);

    // Closes the dialog with result; the one way it closes.
    void Finish(int result);

    // The widget of a numbered control, or nullptr.
    QWidget* Control(int id) const;

    std::function<void(int command)> onCommand;
    std::function<void(const std::vector<std::string>& paths)> onDrop;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    std::map<int, QWidget*> controls_;
    bool finishing_ = false;
};

// The local paths of a drop, in order.
std::vector<std::string> DroppedPaths(const QDropEvent& event);

}  // namespace cleavix
