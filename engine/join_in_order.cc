#include "join_in_order.h"

namespace cleavix {

int JoinInOrder::Move(const JoinRouteInput& input) {
    Begin(input);
    for (std::size_t i = 0; i < input.plan.pieces.size(); ++i) {
        if (Cancelled()) return Interrupted();
        if (CopyPieceFile(input, i) != 0) return 1;
    }
    return 0;
}

}  // namespace cleavix
