#include "entry_path.h"

namespace cleavix::lha {

bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra == 1 && c < 0xC2)) return false;
        if (i + static_cast<size_t>(extra) >= s.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool IsSjisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A second byte may be 0x5C but never '/' or 0xFF: a lead byte before
// those is a stray byte, and the separator after it still separates.
bool IsSjisTrail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

namespace {

// A drive letter and its colon, at the start of a component.
bool IsDrive(const std::string& component) {
    const auto letter = static_cast<unsigned char>(component.empty() ? 0 : component[0]);
    return component.size() >= 2 && component[1] == ':' &&
           ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
}

}  // namespace

void SplitStoredPath(const std::string& raw, bool first, bool backslashSeparates,
                     PathParts* parts) {
    const bool sjis = !IsValidUtf8(raw);
    std::string current;
    bool atStart = first;
    auto flush = [&]() {
        if (current.empty()) return;
        // A drive counts after a root too: "\\C:\\x" is no safer than "C:\\x";
        // and without a separator after it: "C:x" is x in drive C's current
        // folder.
        if (atStart && IsDrive(current)) parts->drive = true;
        parts->components.push_back(current);
        current.clear();
        atStart = false;
    };
    for (size_t i = 0; i < raw.size(); ++i) {
        auto c = static_cast<unsigned char>(raw[i]);
        if (sjis && IsSjisLead(c) && i + 1 < raw.size() &&
            IsSjisTrail(static_cast<unsigned char>(raw[i + 1]))) {
            current += raw[i];
            current += raw[++i];
            continue;
        }
        if (c == 0xFF || c == '/' || (c == '\\' && backslashSeparates)) {
            flush();
        } else {
            current += static_cast<char>(c);
        }
    }
    flush();
}

void LowerCaseCapitalNames(std::vector<std::string>* components) {
    auto each = [&](auto&& visit) {
        for (std::string& c : *components) {
            const bool sjis = !IsValidUtf8(c);
            for (size_t i = 0; i < c.size(); ++i) {
                auto b = static_cast<unsigned char>(c[i]);
                if (sjis && IsSjisLead(b) && i + 1 < c.size() &&
                    IsSjisTrail(static_cast<unsigned char>(c[i + 1]))) {
                    ++i;
                    continue;
                }
                if (!visit(c[i])) return false;
            }
        }
        return true;
    };
    if (!each([](char c) { return !(c >= 'a' && c <= 'z'); })) return;
    each([](char& c) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return true;
    });
}

}  // namespace cleavix::lha
