#include "platform/locale_charset.h"

#include <langinfo.h>

#include <clocale>
#include <string_view>

#include "common/language.h"

namespace cleavix {

bool LocaleWritesUtf8() {
    const char* loaded = std::setlocale(LC_CTYPE, nullptr);
    const std::string_view name = loaded != nullptr ? loaded : "C";
    if (name != "C" && name != "POSIX") return IsUtf8CharsetName(nl_langinfo(CODESET));
    return LocaleNameIsUtf8(ReadLanguageEnvironment());
}

}  // namespace cleavix
