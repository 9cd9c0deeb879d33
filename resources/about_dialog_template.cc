// Dialog 105: the about box.
#include "dialog_data.h"

namespace cleavix {
namespace {

constexpr unsigned kBox = kStyleCentered | kStyleSunken;

// The second line of the version text stands alone so that it is translated
// on its own: the first line carries the build's version, which no catalog
// can know.
#define CLEAVIX_PORT_LINE "Linux 版 (Qt 6)"

constexpr ControlTemplate kControls[] = {
    {kNoControl, ControlKind::kPicture, kStyleSunken, "", 3, 3, 197, 73, kLogoImage},
    {1000, ControlKind::kButton, kStyleNone, "&OK", 213, 3, 87, 15},
    {1001, ControlKind::kButton, kStyleNone, "&Morvane Online", 213, 27, 87, 15},
    {kNoControl, ControlKind::kLabel, kBox,
     "Morvane Cleavix version " CLEAVIX_VERSION "\n" CLEAVIX_PORT_LINE
     "\nfor Microsoft Windows98 / 2000",
     3, 81, 111, 27},
    {kNoControl, ControlKind::kLabel, kBox, "Program : Morvane\nGraphics : Morvane\nHelp : Morvane",
     117, 81, 84, 27},
    {kNoControl, ControlKind::kPicture, kStyleNone, "", 237, 78, 42, 47, kAboutPictureImage},
    {kNoControl, ControlKind::kLabel, kStyleNone, "Start Something !!", 231, 126, 54, 8},
    {kNoControl, ControlKind::kLabel, kBox,
     "\n"
     "感想・質問・苦情などありましたら、Morvaneまでメールを下さい。\n"
     "mail : morvane@example.net\n"
     "また、Morvaneのホームページ『 Morvane Online 』は\n"
     "右上のボタンを押すと、ジャンプすることが出来ます。",
     3, 111, 198, 45},
};

}  // namespace

const DialogTemplate kAboutDialogTemplate = {
    kAboutDialog,    "■　Cleavixについて　■", 306,   159,
    kDialogFontFace, kDialogFontPoints,       false, kControls};

}  // namespace cleavix
