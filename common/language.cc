#include "common/language.h"

#include <cstdlib>

namespace cleavix {
namespace {

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool IsSet(const std::optional<std::string>& value) {
    return value && !value->empty();
}

// A language that asks for something: Japanese as it stands, another one
// when it has a catalog, English otherwise.
std::string Settle(const std::string& language,
                   const std::function<bool(std::string_view)>& hasCatalog) {
    if (language.empty() || language == kJapanese) return std::string(kJapanese);
    if (hasCatalog(language)) return language;
    return std::string(kEnglish);
}

}  // namespace

LanguageEnvironment ReadLanguageEnvironment() {
    return {Variable("CLEAVIX_LANG"), Variable("LANGUAGE"), Variable("LC_ALL"),
            Variable("LC_MESSAGES"),  Variable("LANG"),     Variable("LC_CTYPE")};
}

std::string LanguageOfLocale(std::string_view locale) {
    const std::size_t end = locale.find_first_of("_.@");
    const std::string_view language = locale.substr(0, end);
    if (language == "C" || language == "POSIX") return {};
    return std::string(language);
}

std::string ChooseLanguage(const LanguageEnvironment& environment,
                           const std::function<bool(std::string_view)>& hasCatalog) {
    if (IsSet(environment.cleavixLang)) {
        return Settle(LanguageOfLocale(*environment.cleavixLang), hasCatalog);
    }
    if (IsSet(environment.language)) {
        // A list of preferences: the first one that can be served wins.
        std::string_view list = *environment.language;
        bool any = false;
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string_view raw = list.substr(0, colon);
            list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
            if (raw.empty()) continue;
            const std::string entry = LanguageOfLocale(raw);
            if (entry.empty() || entry == kJapanese || hasCatalog(entry)) {
                return Settle(entry, hasCatalog);
            }
            any = true;
        }
        if (any) return std::string(kEnglish);
    }
    for (const auto* locale : {&environment.lcAll, &environment.lcMessages, &environment.lang}) {
        if (IsSet(*locale)) return Settle(LanguageOfLocale(**locale), hasCatalog);
    }
    return std::string(kJapanese);
}

bool IsUtf8CharsetName(std::string_view charset) {
    std::string plain;
    for (const char c : charset) {
        if (c == '-' || c == '_') continue;
        plain += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return plain == "utf8";
}

bool LocaleNameIsUtf8(const LanguageEnvironment& environment) {
    for (const auto* locale : {&environment.lcAll, &environment.lcCtype, &environment.lang}) {
        if (!IsSet(*locale)) continue;
        std::string_view name = **locale;
        name = name.substr(0, name.find('@'));
        const std::size_t dot = name.find('.');
        return dot != std::string_view::npos && IsUtf8CharsetName(name.substr(dot + 1));
    }
    return false;
}

std::string ChooseTerminalLanguage(const LanguageEnvironment& environment,
                                   const std::function<bool(std::string_view)>& hasCatalog,
                                   bool terminalIsUtf8) {
    if (!IsSet(environment.cleavixLang) && !terminalIsUtf8) return std::string(kEnglish);
    return ChooseLanguage(environment, hasCatalog);
}

}  // namespace cleavix
