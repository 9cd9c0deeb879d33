#pragma once
// The route into a file of its own that cannot take the pieces side by
// side (no checksum file to give every piece's size, a key too long for
// the precomputed stream, another splitter's set proved by the whole
// file's digest, a file that takes no writes at an offset): each piece in
// turn, compared against its digest once all are in.

#include "join_in_order_route.h"

namespace cleavix {

class JoinInOrder final : public JoinInOrderRoute {
  public:
    using JoinInOrderRoute::JoinInOrderRoute;

    [[nodiscard]] Status Move(const JoinRouteInput& input) override;
};

}  // namespace cleavix
