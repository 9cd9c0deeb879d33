#include "piece_failure.h"

#include "engine/messages.h"
#include "engine_files.h"

namespace cleavix {

void ReportPieceFailure(EngineContext& ctx, const PieceFailure& failure, WritableFile* written) {
    RaiseStatus(ctx.notices, ctx.settings, PieceFailureStatus(failure, written));
}

}  // namespace cleavix
