#include "engine/name_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <optional>

namespace cleavix {
namespace {

// The whole text converted, or nothing when any byte does not convert.
std::optional<std::string> Convert(std::string_view text, const char* to, const char* from) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t min = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
        if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> Cp932Form(std::string_view text) {
    // iconv takes some bytes that are no UTF-8 (such as surrogates); a text
    // that is none has no form to give.
    if (!IsValidUtf8(text)) return std::nullopt;
    return Convert(text, "CP932", "UTF-8");
}

std::optional<std::string> Utf8FromCp932(std::string_view bytes) {
    return Convert(bytes, "UTF-8", "CP932");
}

bool HasCp932Trail(std::string_view bytes, char trail) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (!lead || i + 1 == bytes.size()) continue;
        if (bytes[++i] == trail) return true;
    }
    return false;
}

std::string NameFromSetFile(std::string_view name) {
    if (IsValidUtf8(name)) return std::string(name);
    return NameFromCp932(name);
}

std::string NameFromCp932(std::string_view name) {
    return Utf8FromCp932(name).value_or(std::string(name));
}

std::string NameForWindows(std::string_view name) {
    return Cp932Form(name).value_or(std::string(name));
}

}  // namespace cleavix
