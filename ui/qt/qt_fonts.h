#pragma once
// The dialog font and the dialog units it gives.

#include <QFont>

#include "ui/window/dialog_units.h"

namespace cleavix {

// "IPAPGothic" when installed, else any installed font that writes Japanese,
// else the default; at 9 points on a 96 dpi screen (12 pixels), as the
// templates ask.
QFont DialogFont();

// The font's average character width (over the Latin letters, as the classic
// conversion measures it) and its height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

}  // namespace cleavix
