#include "common/language.h"

#include <gtest/gtest.h>

namespace cleavix {
namespace {

// English ships with the program; German stands for a catalog added later.
bool HasCatalog(std::string_view language) {
    return language == "en" || language == "de";
}

TEST(ChooseLanguageTest, FollowsTheVariablesInTheUsualOrder) {
    using Env = LanguageEnvironment;
    const std::nullopt_t unset = std::nullopt;
    struct Case {
        const char* what;
        Env env;
        const char* language;
    };
    const Case cases[] = {
        {"nothing set", Env{}, "ja"},
        {"C", Env{unset, unset, unset, unset, "C"}, "ja"},
        {"POSIX", Env{unset, unset, "POSIX", unset, unset}, "ja"},
        {"C.UTF-8", Env{unset, unset, "C.UTF-8", unset, unset}, "ja"},
        {"empty values count as unset", Env{"", "", "", "", "en_US.UTF-8"}, "en"},
        {"Japanese locale", Env{unset, unset, unset, unset, "ja_JP.UTF-8"}, "ja"},
        {"English locale", Env{unset, unset, unset, unset, "en_GB.UTF-8"}, "en"},
        {"a language without a catalog", Env{unset, unset, unset, unset, "fr_FR.UTF-8"}, "en"},
        {"a language with a catalog", Env{unset, unset, unset, unset, "de_AT@euro"}, "de"},
        {"LC_MESSAGES before LANG", Env{unset, unset, unset, "en_US.UTF-8", "ja_JP.UTF-8"}, "en"},
        {"LC_ALL before LC_MESSAGES", Env{unset, unset, "ja_JP.UTF-8", "en_US.UTF-8", unset}, "ja"},
        {"LC_ALL=C before LANG", Env{unset, unset, "C", unset, "en_US.UTF-8"}, "ja"},
        {"LANGUAGE before the locale", Env{unset, "en", unset, unset, "ja_JP.UTF-8"}, "en"},
        {"LANGUAGE under the C locale", Env{unset, "en", "C", unset, unset}, "en"},
        {"LANGUAGE: the first that is served", Env{unset, "fr:de:en", unset, unset, unset}, "de"},
        {"LANGUAGE: Japanese in the list", Env{unset, "fr:ja_JP:en", unset, unset, unset}, "ja"},
        {"LANGUAGE: none served", Env{unset, "fr:it", unset, unset, "ja_JP.UTF-8"}, "en"},
        {"LANGUAGE: empty entries", Env{unset, "::en", unset, unset, unset}, "en"},
        {"CLEAVIX_LANG=en over all", Env{"en", "ja", "ja_JP.UTF-8", unset, unset}, "en"},
        {"CLEAVIX_LANG=ja over all", Env{"ja", "en", "en_US.UTF-8", unset, unset}, "ja"},
        {"CLEAVIX_LANG as a locale name", Env{"en_US.UTF-8", unset, unset, unset, "C"}, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseLanguage(c.env, HasCatalog), c.language) << c.what;
    }
}

TEST(ChooseLanguageTest, TerminalWithoutUtf8GetsEnglish) {
    using Env = LanguageEnvironment;
    const std::nullopt_t unset = std::nullopt;
    struct Case {
        const char* what;
        Env env;
        bool utf8;
        const char* language;
    };
    const Case cases[] = {
        {"C", Env{unset, unset, "C", unset, unset}, false, "en"},
        {"nothing set", Env{}, false, "en"},
        {"Japanese in EUC-JP", Env{unset, unset, unset, unset, "ja_JP.eucJP"}, false, "en"},
        {"LANGUAGE=ja under C", Env{unset, "ja", "C", unset, unset}, false, "en"},
        {"CLEAVIX_LANG=ja still decides", Env{"ja", unset, "C", unset, unset}, false, "ja"},
        {"a UTF-8 terminal: as ever", Env{unset, unset, "C.UTF-8", unset, unset}, true, "ja"},
        {"a UTF-8 English terminal", Env{unset, unset, unset, unset, "en_US.UTF-8"}, true, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseTerminalLanguage(c.env, HasCatalog, c.utf8), c.language) << c.what;
    }
}

TEST(ChooseLanguageTest, CharacterSetOfLocaleNames) {
    using Env = LanguageEnvironment;
    const std::nullopt_t unset = std::nullopt;
    struct Case {
        Env env;
        bool utf8;
    };
    const Case cases[] = {
        {Env{}, false},
        {Env{unset, unset, "C", unset, unset}, false},
        {Env{unset, unset, unset, unset, "POSIX"}, false},
        {Env{unset, unset, unset, unset, "en_US"}, false},
        {Env{unset, unset, unset, unset, "ja_JP.eucJP"}, false},
        {Env{unset, unset, unset, unset, "ja_JP.UTF-8"}, true},
        {Env{unset, unset, unset, unset, "C.utf8"}, true},
        {Env{unset, unset, unset, unset, "de_DE.UTF-8@euro"}, true},
        // LC_ALL before LC_CTYPE before LANG; LC_MESSAGES has no say.
        {Env{unset, unset, "C", unset, "ja_JP.UTF-8"}, false},
        {Env{unset, unset, unset, unset, "C", "en_US.UTF-8"}, true},
        {Env{unset, unset, "", "en_US.UTF-8", "C"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocaleNameIsUtf8(c.env), c.utf8)
            << c.env.lcAll.value_or("-") << " " << c.env.lcCtype.value_or("-") << " "
            << c.env.lang.value_or("-");
    }
    EXPECT_TRUE(IsUtf8CharsetName("UTF-8"));
    EXPECT_FALSE(IsUtf8CharsetName("ANSI_X3.4-1968"));
}

TEST(ChooseLanguageTest, LanguageOfLocaleNames) {
    EXPECT_EQ(LanguageOfLocale("ja_JP.UTF-8"), "ja");
    EXPECT_EQ(LanguageOfLocale("en"), "en");
    EXPECT_EQ(LanguageOfLocale("sr@latin"), "sr");
    EXPECT_EQ(LanguageOfLocale("C.UTF-8"), "");
    EXPECT_EQ(LanguageOfLocale("POSIX"), "");
}

}  // namespace
}  // namespace cleavix
