#pragma once
// Shared by the files that hold the templates' data.

#include "resources/resource_ids.h"
#include "resources/templates.h"

namespace cleavix {

// The face the templates ask for; the backend falls back to a Japanese font
// that is installed when this one is not.
inline constexpr std::string_view kDialogFontFace = "ＭＳ Ｐゴシック";
inline constexpr int kDialogFontPoints = 9;

extern const DialogTemplate kAboutDialogTemplate;
extern const DialogTemplate kSplitDialogTemplate;
extern const DialogTemplate kJoinDialogTemplate;
extern const DialogTemplate kSettingsDialogTemplate;
extern const MenuTemplate kMainMenuTemplate;
extern const MenuTemplate kMediaMenuTemplate;

}  // namespace cleavix
