#pragma once
// The help page and the logo story, both shown from the main window.

#include <string>
#include <string_view>

#include "ui/app_state.h"

namespace cleavix {

inline constexpr std::string_view kHelpFileName = "Help.html";

// The help page of a language: Help.html is the Japanese one, every other
// language has its own beside it ("Help.en.html").
std::string HelpFileNameFor(std::string_view language);
inline constexpr std::string_view kLogoStoryCaption = "ロゴについて";

// Hands the help page of the program's language from the data folder to the desktop's viewer; says
// so over the main window when that fails.
void ShowHelp(WindowSystem& ui, AppState& app);

// The story of the sword in the logo, over owner.
void ShowLogoStory(WindowSystem& ui, WindowHandle owner);

std::string_view LogoStoryText();

}  // namespace cleavix
