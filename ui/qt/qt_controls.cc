#include "ui/qt/qt_controls.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "qt_static_text.h"
#include "qt_texts.h"

namespace cleavix {
namespace {

std::string& ImageFolder() {
    static std::string folder;
    return folder;
}

Qt::Alignment LabelAlignment(unsigned styles) {
    Qt::Alignment horizontal = (styles & kStyleCentered) ? Qt::AlignHCenter : Qt::AlignLeft;
    Qt::Alignment vertical = (styles & kStyleVCentered) ? Qt::AlignVCenter : Qt::AlignTop;
    return horizontal | vertical;
}

QWidget* MakeLabel(const ControlTemplate& c, QWidget* parent) {
    auto* label = new QtStaticText(ShownText(c.text), LabelAlignment(c.styles), parent);
    if (c.styles & kStyleSunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QWidget* MakePicture(const ControlTemplate& c, QWidget* parent) {
    auto* picture = new QLabel(parent);
    picture->setPixmap(LoadImage(c.image));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (c.styles & kStyleSunken) picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return picture;
}

QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setText(UserText(c.text));
    if (c.styles & kStylePassword) edit->setEchoMode(QLineEdit::Password);
    if (c.styles & kStyleRight) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QWidget* MakeListBox(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return list;
}

QWidget* MakeProgressBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QWidget* MakeButton(const ControlTemplate& c, QWidget* parent,
                    const std::function<void(int)>& onClick) {
    auto* button = new QPushButton(ShownText(c.text), parent);
    // No button is the default: Enter presses nothing.
    button->setAutoDefault(false);
    button->setDefault(false);
    const int id = c.id;
    QObject::connect(button, &QPushButton::clicked, parent, [onClick, id] { onClick(id); });
    return button;
}

QWidget* MakeControl(const ControlTemplate& c, QWidget* parent,
                     const std::function<void(int)>& onClick) {
    switch (c.kind) {
        case ControlKind::kLabel:
            return MakeLabel(c, parent);
        case ControlKind::kButton:
            return MakeButton(c, parent, onClick);
        case ControlKind::kEdit:
            return MakeEdit(c, parent);
        case ControlKind::kListBox:
            return MakeListBox(parent);
        case ControlKind::kProgressBar:
            return MakeProgressBar(parent);
        case ControlKind::kGroupBox:
            return new QGroupBox(ShownText(c.text), parent);
        case ControlKind::kPicture:
            return MakePicture(c, parent);
    }
    return nullptr;
}

// A frameless one-line text whose font draws it wider than its box grows
// sideways into the free room around it, as far as the dialog allows,
// rather than losing its last letters.
void WidenToFit(QtStaticText* label, int dialogWidth) {
    if (label->frameShape() != QFrame::NoFrame) return;
    if (label->height() >= 2 * QFontMetrics(label->font()).height()) return;
    const int extra = label->textSize().width() - label->width();
    if (extra <= 0) return;
    QRect r = label->geometry();
    if (label->alignment() & Qt::AlignHCenter) {
        r.adjust(-extra / 2, 0, extra - extra / 2, 0);
    } else if (label->alignment() & Qt::AlignRight) {
        r.adjust(-extra, 0, 0, 0);
    } else {
        r.adjust(0, 0, extra, 0);
    }
    r.setLeft(std::max(r.left(), 0));
    r.setRight(std::min(r.right(), dialogWidth - 1));
    label->setGeometry(r);
}

// A picture control sizes itself to its image, keeping its top-left corner,
// as a bitmap static does: the image is drawn at its own size, never scaled
// to the box the template gives.
void FitToImage(QLabel* picture) {
    const QSize image = picture->pixmap().deviceIndependentSize().toSize();
    if (image.isEmpty()) return;
    const int frame = picture->frameWidth();
    picture->resize(image.width() + 2 * frame, image.height() + 2 * frame);
}

}  // namespace

std::map<int, QWidget*> BuildControls(const DialogTemplate& dialog, QWidget* parent,
                                      DialogBaseUnits base,
                                      const std::function<void(int)>& onClick) {
    std::map<int, QWidget*> numbered;
    for (const ControlTemplate& c : dialog.controls) {
        QWidget* widget = MakeControl(c, parent, onClick);
        const PixelRect r = DialogRectToPixels(c.x, c.y, c.width, c.height, base);
        widget->setGeometry(r.x, r.y, r.width, r.height);
        if (auto* label = dynamic_cast<QtStaticText*>(widget)) WidenToFit(label, parent->width());
        if (c.kind == ControlKind::kPicture) FitToImage(static_cast<QLabel*>(widget));
        // A frame must never cover the controls drawn inside it.
        if (c.kind == ControlKind::kGroupBox) widget->lower();
        if (c.id != kNoControl) {
            widget->setObjectName(QStringLiteral("c%1").arg(c.id));
            numbered[c.id] = widget;
        }
    }
    return numbered;
}

QPixmap LoadImage(int imageId) {
    const ImageTemplate* image = FindImageTemplate(imageId);
    if (!image) return {};
    return QPixmap(QString::fromStdString(ImageFolder()) + UserText(image->fileName));
}

void SetImageFolder(const std::string& folder) {
    ImageFolder() = folder;
}

}  // namespace cleavix
