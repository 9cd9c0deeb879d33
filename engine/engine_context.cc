#include "engine/engine_context.h"

#include <string>

#include "engine/messages.h"

namespace cleavix {

int SettleJobKey(EngineContext& ctx, bool encrypted) {
    if (!encrypted) return 0;
    if (SwitchIsOn(ctx.settings.keyEnabled)) ctx.job.keyText = ctx.settings.settingsKey;
    if (!ctx.job.keyText.empty()) return 0;
    if (!ctx.fallbackKey.loaded()) {
        ShowError(ctx.notices, ctx.settings,
                  std::string(kMsgNoFallbackKey) + "\n" + ctx.fallbackKey.problem);
        return 1;
    }
    ctx.job.keyText = ctx.fallbackKey.value;
    return 0;
}

}  // namespace cleavix
