#pragma once
// The route out into a stream the front end handed in (the command line's
// standard output). A stream cannot be taken back: before the first byte
// of a piece goes out, the piece before it must have matched its digest,
// and each piece is compared as soon as its digest is ready, so that a
// damaged one stops the join within a block or so of its end.

#include "join_in_order_route.h"

namespace cleavix {

class JoinIntoStream final : public JoinInOrderRoute {
  public:
    using JoinInOrderRoute::JoinInOrderRoute;

    [[nodiscard]] Status Move(const JoinRouteInput& input) override;
};

}  // namespace cleavix
