#pragma once
// The dialog font and the dialog units it gives.

#include <QFont>
#include <QStringList>

#include "ui/window/dialog_units.h"

namespace cleavix {

// IPA P Gothic when installed, else any installed font that writes Japanese,
// else the default; at 9 points on a 96 dpi screen (12 pixels), as the
// templates ask.
QFont DialogFont();

// The dialog font's family among the installed ones (all of them, and those
// that write Japanese). Fontconfig lists a family under the name of the
// user's language when the font has one, so IPA P Gothic is "IPA Pゴシック"
// in a Japanese session and "IPAPGothic" elsewhere: both names are looked
// for. Empty when no font writes Japanese.
QString DialogFamilyAmong(const QStringList& families, const QStringList& japanese);

// The font's average character width (over the Latin letters, as the classic
// conversion measures it) and its height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

}  // namespace cleavix
