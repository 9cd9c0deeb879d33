#include "split_job.h"

#include <cerrno>

#include "engine/messages.h"
#include "engine/piece_names.h"
#include "engine_files.h"

namespace cleavix {

PieceSequence SplitJob::FirstNames() const {
    return request.numberedNames ? PieceSequence::Numbered()
                                 : PieceSequence::Scrambled(request.nameSeed);
}

bool SplitJob::NameUsable() const {
    return names.number() <= usableNames && IsAcceptableName(names.name());
}

int SplitJob::Fail(const char* message) const {
    ShowError(ctx.notices, ctx.settings, message);
    return 1;
}

int SplitJob::Fail(const char* message, const std::string& name, int error) const {
    ReportFileError(ctx, message, name, error);
    return 1;
}

bool SplitJob::RemoveMade() {
    bool allGone = true;
    for (auto name = made.rbegin(); name != made.rend(); ++name) {
        const IoStatus removed = ctx.files.Delete(folder + *name);
        if (!removed.ok() && removed.error != ENOENT) {
            Fail(kMsgCannotDelete, *name, removed.error);
            allGone = false;
        }
    }
    made.clear();
    return allGone;
}

}  // namespace cleavix
