#include "engine/engine_context.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/messages.h"
#include "engine/name_encoding.h"

namespace cleavix {

Status SettleKey(const EngineContext& ctx, std::string& key) {
    key = SwitchIsOn(ctx.settings.keyEnabled) ? ctx.settings.settingsKey : ctx.request.keyText;
    if (!key.empty()) {
        // Copies on Japanese Windows key the stream with the password's
        // CP932 bytes; a password CP932 cannot write keeps its UTF-8 bytes.
        if (std::optional<std::string> bytes = Cp932Form(key)) {
            std::fill(key.begin(), key.end(), '\0');
            key = std::move(*bytes);
        }
        return {};
    }
    if (!ctx.fallbackKey.loaded()) {
        std::string text = std::string(kMsgNoFallbackKey) + "\n" + ctx.fallbackKey.problem;
        if (ctx.fallbackKey.failure.error != 0)
            return Status::Failed(std::move(text), ctx.fallbackKey.failure);
        return Status::Failed(std::move(text));
    }
    key = ctx.fallbackKey.value;
    return {};
}

PasswordVerdict MatchSettledKey(std::string& key, const PasswordCheck& stored) {
    const PasswordVerdict verdict = CheckPassword(key, stored);
    if (verdict != PasswordVerdict::kDiffers) return verdict;
    std::optional<std::string> earlier = Utf8FromCp932(key);
    if (!earlier || *earlier == key) return verdict;
    const PasswordVerdict again = CheckPassword(*earlier, stored);
    if (again == PasswordVerdict::kMatches) {
        std::fill(key.begin(), key.end(), '\0');
        key = std::move(*earlier);
        return again;
    }
    std::fill(earlier->begin(), earlier->end(), '\0');
    return verdict;
}

}  // namespace cleavix
