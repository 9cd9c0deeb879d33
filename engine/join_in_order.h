#pragma once
// The route into a file of its own that does not take the pieces side by
// side (a key too long for the precomputed stream, another splitter's set
// proved by the whole file's digest, a file that takes no writes at an
// offset, a plain set whose blocks the file system shares with the joined
// file): each piece in turn, compared against its digest once all are in.

#include "join_in_order_route.h"

namespace cleavix {

class JoinInOrder final : public JoinInOrderRoute {
  public:
    using JoinInOrderRoute::JoinInOrderRoute;

    [[nodiscard]] Status Move(const JoinRouteInput& input) override;
};

}  // namespace cleavix
