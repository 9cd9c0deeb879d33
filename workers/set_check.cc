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

SetCondition ConditionOf(const VerifyReport& report) {
    if (report.JoinsWhole()) return SetCondition::kWhole;
    if (!report.setFileRead) return SetCondition::kSetUnreadable;
    // A checksum file that cannot be trusted leaves nothing to rebuild by.
    if (report.checksum == ChecksumState::kDamaged || report.checksum == ChecksumState::kOtherSet)
        return SetCondition::kNotRebuildable;
    if (report.problems.empty()) return SetCondition::kNotJoinable;
    const bool enough = report.recoveryVolumes > 0 && report.VolumesShort() == 0;
    return enough ? SetCondition::kRebuildable : SetCondition::kNotRebuildable;
}

}  // namespace cleavix
