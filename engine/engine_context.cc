#include "engine/engine_context.h"

#include <string>
#include <utility>

#include "engine/messages.h"

namespace cleavix {

Status SettleKey(const EngineContext& ctx, std::string& key) {
    key = SwitchIsOn(ctx.settings.keyEnabled) ? ctx.settings.settingsKey : ctx.request.keyText;
    if (!key.empty()) return {};
    if (!ctx.fallbackKey.loaded()) {
        std::string text = std::string(kMsgNoFallbackKey) + "\n" + ctx.fallbackKey.problem;
        if (ctx.fallbackKey.failure.error != 0)
            return Status::Failed(std::move(text), ctx.fallbackKey.failure);
        return Status::Failed(std::move(text));
    }
    key = ctx.fallbackKey.value;
    return {};
}

}  // namespace cleavix
