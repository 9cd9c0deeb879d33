#include "common/translation.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "common/language.h"

extern char** environ;

namespace cleavix {
namespace {

struct LanguageState {
    std::mutex mutex;
    std::string language{kJapanese};
    bool userLanguageSaved = false;
    std::optional<std::string> userLanguage;  // LANGUAGE as the program found it
};

LanguageState& State() {
    static LanguageState state;
    return state;
}

bool Japanese() {
    LanguageState& state = State();
    std::lock_guard lock(state.mutex);
    return state.language == kJapanese;
}

// The catalog's entry for text, or nothing when it has none.
std::optional<std::string> Lookup(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string id(text);
    const char* found = dgettext(kTextDomain, id.c_str());
    if (found == id.c_str() || std::strcmp(found, id.c_str()) == 0) return std::nullopt;
    return std::string(found);
}

// One line the catalog does not hold whole: a text of the catalog followed
// by a number counted at run time ("不足している回復ファイルの数：2"); "name:
// reason", where the name is a file's and the reason a text of the catalog;
// or a line kept as it is.
std::string TranslateLine(std::string_view line) {
    const std::size_t digits = line.find_last_not_of("0123456789") + 1;
    if (digits > 0 && digits < line.size()) {
        if (auto head = Lookup(line.substr(0, digits))) {
            return *head + std::string(line.substr(digits));
        }
    }
    const std::size_t colon = line.rfind(": ");
    if (colon != std::string_view::npos) {
        if (auto reason = Lookup(line.substr(colon + 2))) {
            return std::string(line.substr(0, colon + 2)) + *reason;
        }
    }
    return std::string(line);
}

std::string TranslateLines(std::string_view text) {
    if (auto whole = Lookup(text)) return *whole;
    // The longest run of leading lines that the catalog knows.
    for (std::size_t end = text.rfind('\n'); end != std::string_view::npos && end > 0;
         end = text.rfind('\n', end - 1)) {
        if (auto head = Lookup(text.substr(0, end))) {
            return *head + "\n" + TranslateLines(text.substr(end + 1));
        }
    }
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) return TranslateLine(text);
    return TranslateLine(text.substr(0, lineEnd)) + "\n" + TranslateLines(text.substr(lineEnd + 1));
}

}  // namespace

void UseLanguage(std::string_view language, const std::string& localeFolder) {
    LanguageState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.userLanguageSaved) {
        if (const char* value = std::getenv("LANGUAGE")) state.userLanguage = value;
        state.userLanguageSaved = true;
    }
    state.language = std::string(language);
    if (language == kJapanese) {
        if (state.userLanguage) {
            setenv("LANGUAGE", state.userLanguage->c_str(), 1);
        } else {
            unsetenv("LANGUAGE");
        }
        return;
    }
    bindtextdomain(kTextDomain, localeFolder.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    // gettext reads LANGUAGE only under a locale other than "C", and the
    // user's own locale may not be generated on this machine: the built-in
    // UTF-8 variant of C always is.
    if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) std::setlocale(LC_MESSAGES, "C.utf8");
    setenv("LANGUAGE", state.language.c_str(), 1);
}

std::string CurrentLanguage() {
    LanguageState& state = State();
    std::lock_guard lock(state.mutex);
    return state.language;
}

std::string Translate(std::string_view text) {
    if (Japanese()) return std::string(text);
    return TranslateLines(text);
}

std::string FillNumbers(std::string_view pattern, std::initializer_list<std::int64_t> numbers) {
    const std::string translated = Translate(pattern);
    std::string text;
    const std::int64_t* next = numbers.begin();
    for (std::size_t i = 0; i < translated.size(); ++i) {
        if (translated.compare(i, 2, "%d") == 0 && next != numbers.end()) {
            text += std::to_string(*next++);
            ++i;
        } else {
            text += translated[i];
        }
    }
    return text;
}

std::vector<std::string> UserEnvironment() {
    LanguageState& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "LANGUAGE=", 9) == 0) continue;
        environment.emplace_back(*entry);
    }
    const char* current = std::getenv("LANGUAGE");
    if (state.userLanguageSaved) {
        if (state.userLanguage) environment.push_back("LANGUAGE=" + *state.userLanguage);
    } else if (current != nullptr) {
        environment.push_back(std::string("LANGUAGE=") + current);
    }
    return environment;
}

}  // namespace cleavix
