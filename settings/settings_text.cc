#include "settings/settings_text.h"

#include <string>

namespace cleavix {

namespace {

constexpr std::string_view kSwitchOnToken = "0desu";
constexpr std::string_view kSwitchOffToken = "1desu";

// The record's fields in the order the file holds them.
enum Field : std::size_t {
    kGuideNotices,
    kErrorNotices,
    kCompressAlways,
    kKeyEnabled,
    kSettingsKey,
    kFloppyRoot,
    kRecoveryVolumes,
    kFieldCount,
};

Switch* SwitchField(SettingsRecord& r, std::size_t field) {
    switch (field) {
        case kGuideNotices:
            return &r.guideNotices;
        case kErrorNotices:
            return &r.errorNotices;
        case kCompressAlways:
            return &r.compressAlways;
        case kKeyEnabled:
            return &r.keyEnabled;
        default:
            return nullptr;
    }
}

void TakeToken(SettingsRecord& r, std::size_t field, std::string_view token) {
    if (Switch* value = SwitchField(r, field)) {
        *value = SwitchOfToken(token);
    } else if (field == kSettingsKey) {
        r.settingsKey.assign(token);
    } else if (field == kFloppyRoot) {
        r.floppyRoot = UnescapeFloppyRoot(token);
    } else if (field == kRecoveryVolumes) {
        // A hand-edited word asks for no volumes.
        r.recoveryVolumes = ParseRecoveryVolumes(token).value_or(0);
    }
}

}  // namespace

std::string_view SwitchToken(Switch value) {
    switch (value) {
        case Switch::kOn:
            return kSwitchOnToken;
        case Switch::kOff:
            return kSwitchOffToken;
        case Switch::kUnstated:
            break;
    }
    return {};
}

Switch SwitchOfToken(std::string_view token) {
    if (token.empty()) return Switch::kUnstated;
    if (token[0] == kSwitchOnToken[0]) return Switch::kOn;
    if (token[0] == kSwitchOffToken[0]) return Switch::kOff;
    return Switch::kUnstated;
}

std::optional<std::int64_t> ParseRecoveryVolumes(std::string_view text) {
    if (text == "0") return 0;
    // One leading nought is let pass ("032768"), as the field takes a digit
    // more than the count needs.
    if (text.empty() || text.size() > kRecoveryVolumesWidth + 1) return std::nullopt;
    std::int64_t count = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        count = count * 10 + (c - '0');
    }
    if (count == 0 || count > kMaxRecoveryVolumes) return std::nullopt;
    return count;
}

std::string EscapeFloppyRoot(std::string_view root) {
    std::string stored;
    stored.reserve(root.size());
    for (const char c : root) {
        if (c == ' ') {
            stored += kRootEscape;
            stored += kRootEscapedSpace;
        } else if (c == kRootEscape) {
            stored += kRootEscape;
            stored += kRootEscape;
        } else {
            stored += c;
        }
    }
    return stored;
}

std::string UnescapeFloppyRoot(std::string_view stored) {
    std::string root;
    root.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        const char next = i + 1 < stored.size() ? stored[i + 1] : '\0';
        if (c == kRootEscape && (next == kRootEscapedSpace || next == kRootEscape)) {
            root += next == kRootEscape ? kRootEscape : ' ';
            ++i;
        } else {
            root += c;
        }
    }
    return root;
}

void ParseSettingsText(std::string_view text, SettingsRecord& record) {
    std::size_t index = 0;
    std::size_t tokenStart = 0;
    for (std::size_t i = 0; i <= text.size() && index < kFieldCount; ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        // A separator, or the end of the text, closes the token before it.
        TakeToken(record, index, text.substr(tokenStart, i - tokenStart));
        ++index;
        tokenStart = i + 1;
    }
}

std::string SettingsText(const SettingsRecord& record) {
    std::string text;
    for (const Switch value :
         {record.guideNotices, record.errorNotices, record.compressAlways, record.keyEnabled}) {
        text += SwitchToken(value);
        text += ' ';
    }
    text += record.settingsKey;
    text += ' ';
    text += EscapeFloppyRoot(record.floppyRoot);
    // Written only when it asks for volumes, so that a file without them
    // stays as older programs wrote it and read it.
    if (record.recoveryVolumes != 0) {
        text += ' ';
        text += std::to_string(record.recoveryVolumes);
    }
    return text;
}

}  // namespace cleavix
