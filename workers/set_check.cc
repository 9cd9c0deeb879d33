#include "workers/set_check.h"

#include "engine/engine_context.h"
#include "workers/secret_wipe.h"

namespace cleavix {

Status SettleSetKey(const std::string& password, const SettingsRecord& settings,
                    NoticeSink& notices, FileSystem& files, const FallbackKey& fallbackKey,
                    std::string& key) {
    JobRequest request;
    request.keyText = password;
    WipeOnExit wipeRequest(request.keyText);
    JobProgress progress;
    EngineContext ctx{request, settings,    notices,          progress,
                      files,   fallbackKey, kEngineBlockSize, {}};
    return SettleKey(ctx, key);
}

}  // namespace cleavix
