#include "engine/piece_names.h"

#include <algorithm>

namespace cleavix {

std::string NumberedName(std::int64_t n) {
    return "data" + std::to_string(n);
}

void NextScrambledName(std::string& name) {
    for (char& byte : name) {
        // Bytes count as signed, so those from 128 up never reach a fold.
        int t = static_cast<signed char>(byte) + kNameAddend;
        if (t > '9' && t < 'A') {
            t -= kFoldDigitsToCapitals;
        } else if (t > 'Z' && t < 'a') {
            t -= kFoldCapitalsToSmall;
        } else if (t > 'z') {
            t -= kFoldAboveSmall;
        }
        byte = static_cast<char>(static_cast<unsigned char>(t & 0xFF));
    }
    const std::size_t zero = name.find('\0');
    if (zero != std::string::npos) name.resize(zero);
}

int EncodeSpaces(std::string& text) {
    if (text.find(' ') == std::string::npos) return 1;
    std::replace(text.begin(), text.end(), ' ', '_');
    return 0;
}

int DecodeSpaces(std::string& text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return 0;
}

bool IsAcceptableName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool IsWindowsFileName(std::string_view name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F ||
               std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
    });
}

}  // namespace cleavix
