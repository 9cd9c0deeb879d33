#include "join_into_stream.h"

namespace cleavix {

Status JoinIntoStream::Move(const JoinRouteInput& input) {
    Begin(input);
    for (std::size_t i = 0; i < input.plan.pieces.size(); ++i) {
        if (Cancelled()) return Interrupted();
        if (input.plan.sums) {
            if (Status checked = CheckStreamedPieces(input, i); !checked.ok()) return checked;
        }
        if (Status copied = CopyPieceFile(input, i); !copied.ok()) return copied;
    }
    return EndStream(input);
}

}  // namespace cleavix
