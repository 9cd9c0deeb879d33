// The dialogs are drawn in IPA P Gothic whatever the name fontconfig lists
// it under in the user's language.
#include <gtest/gtest.h>

#include <QRawFont>

#include "ui/qt/qt_fonts.h"

namespace cleavix {
namespace {

TEST(DialogFontTest, FamilyIsFoundUnderEitherName) {
    const struct {
        const char* what;
        QStringList families;
        QStringList japanese;
        QString chosen;
    } cases[] = {
        {"Japanese session with other Japanese faces first",
         {"DejaVu Sans", "Droid Sans Fallback", "IPA Pゴシック", "IPAゴシック"},
         {"Droid Sans Fallback", "IPA Pゴシック", "IPAゴシック"},
         "IPA Pゴシック"},
        {"English session",
         {"DejaVu Sans", "IPAGothic", "IPAPGothic"},
         {"IPAGothic", "IPAPGothic"},
         "IPAPGothic"},
        {"no IPA P Gothic", {"DejaVu Sans", "IPAゴシック"}, {"IPAゴシック"}, "IPAゴシック"},
        {"nothing writes Japanese", {"DejaVu Sans"}, {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialogFamilyAmong(c.families, c.japanese).toStdString(), c.chosen.toStdString())
            << c.what;
    }
}

// The face the font database opens for the dialog font, in the session the
// test runs in.
TEST(DialogFontTest, DialogFontOpensIpaPGothic) {
    const QString opened = QRawFont::fromFont(DialogFont()).familyName();
    EXPECT_TRUE(opened == QStringLiteral("IPAPGothic") || opened == QStringLiteral("IPA Pゴシック"))
        << opened.toStdString();
}

}  // namespace
}  // namespace cleavix
