#include "join_in_order.h"

namespace cleavix {

Status JoinInOrder::Move(const JoinRouteInput& input) {
    Begin(input);
    for (std::size_t i = 0; i < input.plan.pieces.size(); ++i) {
        if (Cancelled()) return Interrupted();
        if (Status copied = CopyPieceFile(input, i); !copied.ok()) return copied;
    }
    return EndStream(input);
}

}  // namespace cleavix
