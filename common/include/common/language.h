#pragma once
// Which language the program speaks. Japanese is its own language: its texts
// are written in Japanese in the sources and serve as the message ids of the
// catalogs. Every other language comes from a catalog of its own.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cleavix {

inline constexpr std::string_view kJapanese = "ja";
inline constexpr std::string_view kEnglish = "en";

// The variables that ask for a language, as the environment holds them;
// nullopt for one that is not set.
struct LanguageEnvironment {
    std::optional<std::string> cleavixLang;  // CLEAVIX_LANG: ja or en, before all else
    std::optional<std::string> language;     // LANGUAGE: a list such as "de:en"
    std::optional<std::string> lcAll;        // LC_ALL
    std::optional<std::string> lcMessages;   // LC_MESSAGES
    std::optional<std::string> lang;         // LANG
    // With LC_ALL and LANG, what names the character set of the output.
    std::optional<std::string> lcCtype = std::nullopt;  // LC_CTYPE
};

LanguageEnvironment ReadLanguageEnvironment();

// The language part of a locale name: "ja" for "ja_JP.UTF-8", "" for the
// names that ask for no language ("C", "POSIX", "C.UTF-8").
std::string LanguageOfLocale(std::string_view locale);

// Chooses the language: CLEAVIX_LANG when it names one; else the first entry
// of LANGUAGE that is Japanese or has a catalog; else the locale of LC_ALL,
// LC_MESSAGES or LANG, the first that is set and not empty. Japanese where no
// language is asked for (nothing set, C, POSIX); English for a language that
// has no catalog of its own yet.
std::string ChooseLanguage(const LanguageEnvironment& environment,
                           const std::function<bool(std::string_view)>& hasCatalog);

// Whether a character set's name, as a locale name or nl_langinfo gives it,
// is UTF-8: "UTF-8", "utf8", "UTF8".
bool IsUtf8CharsetName(std::string_view charset);

// Whether the locale that sets the character set (LC_ALL, LC_CTYPE or LANG,
// the first set and not empty) declares UTF-8 in its name: "ja_JP.UTF-8",
// "C.utf8". Nothing set, "C", "POSIX", "ja_JP.eucJP" and a name without a
// character set ("en_US", which is ISO 8859-1) do not.
bool LocaleNameIsUtf8(const LanguageEnvironment& environment);

// The language of the tool, whose texts go to a terminal: CLEAVIX_LANG
// decides as it does for the desktop program; otherwise, where the
// terminal's character set is not UTF-8, English, whose texts are ASCII;
// otherwise ChooseLanguage's choice.
std::string ChooseTerminalLanguage(const LanguageEnvironment& environment,
                                   const std::function<bool(std::string_view)>& hasCatalog,
                                   bool terminalIsUtf8);

}  // namespace cleavix
