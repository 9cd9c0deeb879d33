#include "qt_fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace cleavix {

QString DialogFamilyAmong(const QStringList& families, const QStringList& japanese) {
    // The proportional face is metric-compatible with the one the templates
    // were drawn in; the fixed-width one beside it draws Japanese wider and
    // cuts the labels off. The Japanese name is spelt by code points: it is
    // a font's name, not a text the catalogs translate.
    const QString japaneseName =
        QStringLiteral("IPA P") + QChar(0x30B4) + QChar(0x30B7) + QChar(0x30C3) + QChar(0x30AF);
    for (const QString& name : {QStringLiteral("IPAPGothic"), japaneseName}) {
        if (families.contains(name)) return name;
    }
    return japanese.isEmpty() ? QString() : japanese.front();
}

QFont DialogFont() {
    static const QString family = DialogFamilyAmong(
        QFontDatabase::families(), QFontDatabase::families(QFontDatabase::Japanese));
    QFont font;
    if (!family.isEmpty()) font.setFamily(family);
    font.setPixelSize(12);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The width of the 52 letters over 26, halved with rounding.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

}  // namespace cleavix
