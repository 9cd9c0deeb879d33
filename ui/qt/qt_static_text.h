#pragma once
// A static text control drawn as the classic one is: lines follow each other
// at the font's height (no extra leading), so the templates' multi-line
// labels fit the heights they were drawn for. Long lines wrap where the
// script allows (between Japanese characters too); a control only one line
// high never wraps.

#include <QFrame>
#include <QString>

namespace cleavix {

class QtStaticText : public QFrame {
  public:
    QtStaticText(const QString& text, Qt::Alignment alignment, QWidget* parent);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    Qt::Alignment alignment() const { return alignment_; }

    // The size the text takes when laid out in the control's width: its
    // widest line and the height of all its lines.
    QSize textSize() const;
    // True when the whole text shows inside the control's frame.
    bool textFits() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    Qt::Alignment alignment_;
};

}  // namespace cleavix
