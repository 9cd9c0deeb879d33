#include "workers/split_job.h"

#include "common/media_presets.h"
#include "common/path_helpers.h"

namespace cleavix {

SplitJobPlan PlanSplitJob(const JobChoices& choices,
                          const std::function<bool(std::string_view question)>& ask) {
    SplitJobPlan plan;
    std::int64_t pieceBytes = choices.pieceSize;
    plan.pieceSizeKB = pieceBytes / 1000;
    if (pieceBytes <= 0) return plan;
    if (choices.destination == Destination::kFloppyRoot && pieceBytes > kFloppyPieceKB * 1000) {
        if (!ask(kFloppySizeQuestion)) {
            plan.setup = JobStartStatus::kSizeDeclined;
            return plan;
        }
        plan.pieceSizeKB = kFloppyPieceKB;
        pieceBytes = kFloppyPieceKB * 1000;
    }
    if (choices.files.empty()) {
        plan.setup = JobStartStatus::kNoFiles;
        return plan;
    }
    JobRequest& request = plan.request;
    request.workDir = DirectoryPart(choices.files.front());
    request.targetName = BaseName(choices.files.front());
    request.files = choices.files;
    request.pieceSize = pieceBytes;
    request.noPassword = choices.noPassword;
    request.keyText = choices.noPassword ? kNoPasswordOrSeed : choices.password;
    request.cipher = choices.cipher;
    request.ageWorkFactor = choices.ageWorkFactor;
    request.numberedNames = choices.numberedNames;
    request.nameSeed = choices.numberedNames ? kNoPasswordOrSeed : choices.seed;
    request.destination = choices.destination;
    request.writeChecksum = choices.writeChecksum;
    request.writeShellScript = choices.writeShellScript;
    request.recovery = choices.recovery;
    request.outputDir = choices.outputDir;
    plan.setup = JobStartStatus::kStarted;
    return plan;
}

}  // namespace cleavix
