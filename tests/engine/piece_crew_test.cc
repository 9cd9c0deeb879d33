#include "engine/piece_crew.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace cleavix {
namespace {

// A failure stops the pieces after it, never one before it: every piece
// handed over ahead of the failed one is made, even when its thread takes
// it up only once the failure is known. The window between a thread's
// taking a batch and beginning it is small, so the crew is run often.
TEST(PieceCrewTest, EveryPieceBeforeAFailureIsMade) {
    constexpr std::size_t kBuffer = 64;
    constexpr int kPieces = 48;
    constexpr int kFailing = 9;
    for (int round = 0; round < 300; ++round) {
        std::array<std::atomic<bool>, kPieces> made{};
        {
            PieceCrew crew(4, kBuffer);
            for (int n = 0; n < kPieces; ++n) {
                // A batch of its own for every piece.
                const bool queued = crew.Add(
                    [&made, n](char*, std::size_t) {
                        made[static_cast<std::size_t>(n)] = true;
                        return n != kFailing;
                    },
                    4 * kBuffer);
                if (!queued) break;
            }
            ASSERT_FALSE(crew.Finish());
        }
        for (int n = 0; n <= kFailing; ++n) {
            ASSERT_TRUE(made[static_cast<std::size_t>(n)]) << "piece " << n << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace cleavix
