#include "join_from_media.h"

#include <string>

#include "engine/messages.h"
#include "engine_files.h"

namespace cleavix {

Status JoinFromMedia::Move(const JoinRouteInput& input) {
    Begin(input);
    for (std::size_t i = 0; i < input.plan.pieces.size() || NextPiece(input.plan); ++i) {
        if (Cancelled()) return Interrupted();
        if (Status inserted = WaitForMedium(input.plan, i); !inserted.ok()) return inserted;
        // Into a stream, nothing of a piece goes out before the one ahead
        // of it matched.
        if (input.output.isStream() && input.plan.sums) {
            if (Status checked = CheckStreamedPieces(input, i); !checked.ok()) return checked;
        }
        if (Status copied = CopyPieceFile(input, i); !copied.ok()) return copied;
    }
    return EndStream(input);
}

// A set without a checksum file: its pieces are known one at a time, and
// the first shorter than the first ends it.
bool JoinFromMedia::NextPiece(JoinPlan& plan) {
    if (!plan.mediaNames || ended_) return false;
    if (!plan.pieces.empty()) plan.mediaNames->Advance();
    plan.pieces.push_back({plan.mediaNames->name(), -1});
    return true;
}

// Until piece `i` is in the removable folder, the user is asked for the
// medium that holds it.
Status JoinFromMedia::WaitForMedium(JoinPlan& plan, std::size_t i) {
    PlannedPiece& piece = plan.pieces[i];
    const std::string path = ctx_.request.workDir + piece.name;
    FileInfo info = ctx_.files.Stat(path);
    while (!info.exists()) {
        std::string ask = kMsgPieceNotInDrive;
        ask += "\n";
        ask += piece.name;
        ask += "\n";
        ask += kMsgNextFloppy;
        if (!ctx_.notices.AskForMedium(NoticeOwner::kJob, ask)) {
            if (Cancelled()) return Interrupted();
            return FileFailure(kMsgCannotOpen, piece.name, info.error);
        }
        if (Cancelled()) return Interrupted();
        info = ctx_.files.Stat(path);
    }
    if (!info.isRegular) return FileFailure(kMsgCannotOpen, piece.name, kNotRegularFileError);
    if (piece.size < 0) {
        // Without digests the sizes decide, as for a set in one folder.
        const std::int64_t first = i == 0 ? info.size : plan.pieces.front().size;
        if (info.size > first) return Status::Failed(DamagedPieceMessage(piece.name));
        ended_ = info.size < first || first == 0;
        piece.size = info.size;
    } else if (info.size != piece.size) {
        return Status::Failed(DamagedPieceMessage(piece.name));
    }
    return {};
}

}  // namespace cleavix
