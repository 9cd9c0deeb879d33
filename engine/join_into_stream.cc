#include "join_into_stream.h"

namespace cleavix {

int JoinIntoStream::Move(const JoinRouteInput& input) {
    Begin(input);
    for (std::size_t i = 0; i < input.plan.pieces.size(); ++i) {
        if (Cancelled()) return Interrupted();
        if (input.plan.sums && CheckStreamedPieces(input, i) != 0) return 1;
        if (CopyPieceFile(input, i) != 0) return 1;
    }
    return 0;
}

}  // namespace cleavix
