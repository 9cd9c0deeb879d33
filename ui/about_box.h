#pragma once
// Dialog 105: the about box, with a button to the maker's home page.

#include "ui/app_state.h"

namespace cleavix {

inline constexpr int kAboutOkButton = 1000;
inline constexpr int kAboutHomePageButton = 1001;

void RunAboutBox(WindowSystem& ui, AppState& app, WindowHandle owner);
void AboutBoxCommand(WindowSystem& ui, const AppState& app, WindowHandle box, int command);

}  // namespace cleavix
