#include "settings/settings_text.h"

#include <array>

namespace cleavix {

namespace {

// The record's fields in the order the file holds them.
std::array<std::string*, 6> FieldsInFileOrder(SettingsRecord& r) {
    return {&r.guideNotices, &r.errorNotices, &r.compressAlways,
            &r.keyEnabled,   &r.settingsKey,  &r.floppyRoot};
}

}  // namespace

void ParseSettingsText(std::string_view text, SettingsRecord& record) {
    const auto fields = FieldsInFileOrder(record);
    std::size_t index = 0;
    std::size_t tokenStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ') continue;
        // A separator, or the end of the text, closes the token before it.
        if (index < fields.size()) fields[index]->assign(text.substr(tokenStart, i - tokenStart));
        ++index;
        tokenStart = i + 1;
    }
}

std::string SettingsText(const SettingsRecord& record) {
    return record.guideNotices + ' ' + record.errorNotices + ' ' + record.compressAlways + ' ' +
           record.keyEnabled + ' ' + record.settingsKey + ' ' + record.floppyRoot;
}

}  // namespace cleavix
