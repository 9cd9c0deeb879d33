#include "shown_name.h"

#include "entry_path.h"

namespace cleavix::lha {
namespace {

void Escape(unsigned char c, std::string* out) {
    static const char kHex[] = "0123456789abcdef";
    *out += "\\x";
    *out += kHex[c >> 4];
    *out += kHex[c & 15];
}

bool IsAsciiControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::string ShownUtf8(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F: a terminal may take them for CSI, OSC and the like.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            Escape(c, &out);
            Escape(static_cast<unsigned char>(text[++i]), &out);
        } else if (IsAsciiControl(c)) {
            Escape(c, &out);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string ShownShiftJis(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsSjisLead(c) && i + 1 < text.size() &&
            IsSjisTrail(static_cast<unsigned char>(text[i + 1]))) {
            out += text[i];
            out += text[++i];
        } else if ((c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF)) {
            out += static_cast<char>(c);
        } else {
            Escape(c, &out);
        }
    }
    return out;
}

}  // namespace

std::string ShownName(const std::string& text) {
    return IsValidUtf8(text) ? ShownUtf8(text) : ShownShiftJis(text);
}

}  // namespace cleavix::lha
