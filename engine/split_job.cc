#include "split_job.h"

#include <cerrno>
#include <utility>

#include "engine/messages.h"
#include "engine/piece_names.h"
#include "engine_files.h"

namespace cleavix {

PieceSequence SplitJob::FirstNames() const {
    return request.numberedNames ? PieceSequence::Numbered()
                                 : PieceSequence::ScrambledForWindows(request.nameSeed);
}

bool SplitJob::NameUsable() const {
    return names.number() <= usableNames && IsAcceptableName(names.name());
}

Status SplitJob::Fail(const char* message) {
    return Status::Failed(message);
}

Status SplitJob::Fail(const char* message, const std::string& name, int error) {
    return FileFailure(message, name, error);
}

void SplitJob::Append(Status& status, Status more) {
    if (more.notices().empty()) return;
    if (status.notices().empty()) {
        status = std::move(more);
        return;
    }
    for (const StatusNotice& notice : more.notices()) status.Then(notice);
}

Status SplitJob::RemoveMade() {
    Status removal;
    for (auto name = made.rbegin(); name != made.rend(); ++name) {
        const IoStatus removed = ctx.files.Delete(folder + *name);
        if (!removed.ok() && removed.error != ENOENT)
            Append(removal, Fail(kMsgCannotDelete, *name, removed.error));
    }
    made.clear();
    // The volumes under way beside the pieces, not yet the job's own files.
    if (RecoveryFirstPass* pass = recovery.firstPass.get();
        pass != nullptr && pass->behind && !pass->behind->kept()) {
        Append(removal, pass->behind->Remove());
    }
    return removal;
}

}  // namespace cleavix
