#pragma once
// The route for a set whose pieces lie on several removable media, into a
// file or a stream: before each piece the drive is looked at, and while
// the piece is not there the user is asked for the medium that holds it;
// no answer stops the join. With a checksum file each piece must have its
// counted size; without one the first piece's size is the piece size, a
// larger one is damaged, and the first shorter one ends the set.

#include <cstddef>

#include "join_in_order_route.h"

namespace cleavix {

class JoinFromMedia final : public JoinInOrderRoute {
  public:
    using JoinInOrderRoute::JoinInOrderRoute;

    [[nodiscard]] Status Move(const JoinRouteInput& input) override;

  private:
    bool NextPiece(JoinPlan& plan);
    Status WaitForMedium(JoinPlan& plan, std::size_t i);

    bool ended_ = false;  // the set without a checksum file ended short
};

}  // namespace cleavix
