#include "ui/window/dialog_units.h"

namespace cleavix {
namespace {

// units * numerator / denominator, rounded half away from zero, as the
// classic conversion does.
int ScaleRounded(int units, int numerator, int denominator) {
    const long long product = static_cast<long long>(units) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

int HorizontalUnitsToPixels(int units, DialogBaseUnits base) {
    return ScaleRounded(units, base.averageCharWidth, 4);
}

int VerticalUnitsToPixels(int units, DialogBaseUnits base) {
    return ScaleRounded(units, base.charHeight, 8);
}

PixelRect DialogRectToPixels(int x, int y, int width, int height, DialogBaseUnits base) {
    return {HorizontalUnitsToPixels(x, base), VerticalUnitsToPixels(y, base),
            HorizontalUnitsToPixels(width, base), VerticalUnitsToPixels(height, base)};
}

}  // namespace cleavix
