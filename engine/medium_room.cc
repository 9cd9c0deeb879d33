#include "medium_room.h"

#include <algorithm>

#include "common/translation.h"
#include "engine/messages.h"

namespace cleavix {
namespace {

std::int64_t KBUp(std::int64_t bytes) {
    return bytes / 1000 + (bytes % 1000 != 0 ? 1 : 0);
}

}  // namespace

std::int64_t BytesOnMedium(std::int64_t bytes, std::int64_t blockSize) {
    if (blockSize <= 0 || bytes <= 0) return std::max<std::int64_t>(bytes, 0);
    return (bytes + blockSize - 1) / blockSize * blockSize;
}

Status MediumRoom::Ensure(std::initializer_list<std::int64_t> files, bool full, bool* changed) {
    *changed = false;
    bool asked = false;
    std::uint64_t askedDevice = 0;
    for (;;) {
        if (ctx_.progress.cancelled.load()) return Status::Cancelled();
        const SpaceInfo space = ctx_.files.FreeSpace(folder_);
        // Where nothing can be measured the writes find a full medium.
        if (!space.ok() && !full) return {};
        std::int64_t need = 0;
        for (const std::int64_t bytes : files) need += BytesOnMedium(bytes, space.blockSize);
        const bool fits = space.ok() && space.freeBytes >= need;
        if (fits && !full) return {};
        std::string text;
        // Confirmed, yet the medium that was too small is still there.
        if (asked && space.ok() && space.device == askedDevice) {
            text = kMsgSameMedium;
            text += '\n';
        }
        text += FillNumbers(kMsgNoRoomPattern, {KBUp(need), space.freeBytes / 1000});
        text += '\n';
        text += kMsgNextFloppy;
        if (!ctx_.notices.AskForMedium(NoticeOwner::kJob, text)) {
            if (ctx_.progress.cancelled.load()) return Status::Cancelled();
            return Status::Failed(kMsgNoMediumLeft);
        }
        *changed = true;
        asked = true;
        full = false;
        askedDevice = space.device;
    }
}

}  // namespace cleavix
