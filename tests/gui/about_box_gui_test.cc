// The about box's pictures are drawn at their own size, as a bitmap static
// draws them: a picture scaled to the box its template gives looks smudged.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>

#include "common/translation.h"
#include "platform/program_paths.h"
#include "resources/resource_ids.h"
#include "resources/templates.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_dialog.h"
#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_static_text.h"

namespace cleavix {
namespace {

TEST(AboutBoxGuiTest, PicturesShowAtTheirOwnSizeFromTheirTemplatesCorner) {
    const DialogTemplate* about = FindDialogTemplate(kAboutDialog);
    ASSERT_NE(about, nullptr);
    SetImageFolder(ProgramFolder());  // the images are copied beside the programs
    QtDialog dialog(*about, nullptr);
    const DialogBaseUnits base = BaseUnitsOf(dialog.font());
    int pictures = 0;
    for (const ControlTemplate& c : about->controls) {
        if (c.kind != ControlKind::kPicture) continue;
        ++pictures;
        const ImageTemplate* image = FindImageTemplate(c.image);
        ASSERT_NE(image, nullptr);
        const PixelRect box = DialogRectToPixels(c.x, c.y, c.width, c.height, base);
        const QLabel* shown = nullptr;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->pos() == QPoint(box.x, box.y) && !label->pixmap().isNull()) shown = label;
        }
        ASSERT_NE(shown, nullptr) << "image " << c.image << " at its template's corner";
        EXPECT_FALSE(shown->hasScaledContents());
        EXPECT_EQ(shown->pixmap().size(), QSize(image->width, image->height)) << c.image;
        EXPECT_EQ(shown->contentsRect().size(), QSize(image->width, image->height)) << c.image;
        EXPECT_LE(shown->geometry().right(), dialog.width() - 1) << c.image;
        EXPECT_LE(shown->geometry().bottom(), dialog.height() - 1) << c.image;
    }
    EXPECT_EQ(pictures, 2);
}

// The version text names the build's version, in either language: the
// catalog translates its second line on its own.
TEST(AboutBoxGuiTest, VersionTextIsTheBuildsInBothLanguages) {
    const struct {
        const char* language;
        const char* port;
    } cases[] = {{"ja", "Linux 版 (Qt 6)"}, {"en", "for Linux (Qt 6)"}};
    for (const auto& c : cases) {
        UseLanguage(c.language, LocaleFolder(ProgramFolder()));
        QtDialog dialog(*FindDialogTemplate(kAboutDialog), nullptr);
        QStringList texts;
        for (const QFrame* frame : dialog.findChildren<QFrame*>()) {
            if (auto* label = dynamic_cast<const QtStaticText*>(frame)) texts << label->text();
        }
        const QString expected = QStringLiteral("Morvane Cleavix version " CLEAVIX_VERSION "\n") +
                                 QString::fromUtf8(c.port) +
                                 QStringLiteral("\nfor Microsoft Windows98 / 2000");
        EXPECT_TRUE(texts.contains(expected))
            << c.language << ": " << texts.join("|").toStdString();
    }
    UseLanguage("ja", LocaleFolder(ProgramFolder()));
}

// Each help page beside the program names the same version as the about
// box, in its own language.
TEST(AboutBoxGuiTest, HelpStatesTheBuildsVersion) {
    for (const char* page : {"Help.html", "Help.en.html"}) {
        QFile help(QString::fromStdString(ProgramFolder()) + QString::fromUtf8(page));
        ASSERT_TRUE(help.open(QIODevice::ReadOnly)) << page;
        const QByteArray text = help.readAll();
        EXPECT_TRUE(text.contains("Morvane Cleavix version " CLEAVIX_VERSION "<")) << page;
        EXPECT_TRUE(text.contains(page == std::string("Help.html") ? "lang=\"ja\"" : "lang=\"en\""))
            << page;
        EXPECT_TRUE(text.contains("info.sha256")) << page;
    }
}

}  // namespace
}  // namespace cleavix
