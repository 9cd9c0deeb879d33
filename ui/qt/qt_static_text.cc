#include "ui/qt/qt_static_text.h"

#include <QPainter>
#include <QTextLayout>
#include <vector>

namespace cleavix {
namespace {

struct PlacedLine {
    QTextLine line;
    int layout;
};

}  // namespace

QtStaticText::QtStaticText(const QString& text, Qt::Alignment alignment, QWidget* parent)
    : QFrame(parent), text_(text), alignment_(alignment) {}

void QtStaticText::setText(const QString& text) {
    text_ = text;
    update();
}

void QtStaticText::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    const bool wrap = area.height() >= 2 * lineHeight;

    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<PlacedLine> lines;
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font());
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            if (wrap) {
                line.setLineWidth(area.width());
            } else {
                line.setNumColumns(static_cast<int>(paragraph.size()));
            }
            lines.push_back({line, static_cast<int>(layouts.size())});
        }
        layout->endLayout();
        layouts.push_back(std::move(layout));
    }

    const int total = static_cast<int>(lines.size()) * lineHeight;
    int y = area.top();
    if (alignment_ & Qt::AlignVCenter) y += (area.height() - total) / 2;
    QPainter painter(this);
    painter.setClipRect(area);
    painter.setPen(palette().color(QPalette::WindowText));
    for (const PlacedLine& placed : lines) {
        const int width = static_cast<int>(placed.line.naturalTextWidth());
        int x = area.left();
        if (alignment_ & Qt::AlignHCenter) x += (area.width() - width) / 2;
        if (alignment_ & Qt::AlignRight) x += area.width() - width;
        placed.line.draw(&painter, QPointF(x - placed.line.x(), y - placed.line.y()));
        y += lineHeight;
    }
}

}  // namespace cleavix
