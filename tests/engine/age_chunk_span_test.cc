// Which chunks of an age stream start in a piece's stored bytes, for
// streams past 4 GiB: every offset is 64-bit.

#include <gtest/gtest.h>

#include <cstdint>

#include "age/format.h"
#include "engine/age_pieces.h"

namespace cleavix {
namespace {

constexpr std::uint64_t kHead = 200;
constexpr std::uint64_t kSealed = age::kChunkSealedSize;
// Five GiB and five bytes: its last chunk holds those five.
constexpr std::uint64_t kPlain = (5ull << 30) + 5;
constexpr std::uint64_t kLast = kPlain / age::kChunkPlainSize;

// Where chunk `c` starts in the stored stream.
constexpr std::uint64_t Start(std::uint64_t c) {
    return kHead + c * kSealed;
}

TEST(AgeChunkSpanTest, ChunksStartingInPiecesPastFourGibibytes) {
    const age::StreamLayout layout(kHead);
    // The first chunk that starts past 2^32.
    const std::uint64_t k = ((1ull << 32) - kHead) / kSealed + 1;
    ASSERT_GT(Start(k), 1ull << 32);
    ASSERT_LT(Start(k - 1), (1ull << 32) - 10);
    struct Row {
        std::uint64_t begin, end, first, past;
    };
    const Row rows[] = {
        // The head's piece holds chunk 0's start.
        {0, kHead + 1, 0, 1},
        {0, kHead, 0, 0},
        // A piece that starts on a chunk's start, and one a byte later.
        {Start(k), Start(k + 3), k, k + 3},
        {Start(k) + 1, Start(k + 3) + 1, k + 1, k + 4},
        // Across 2^32 itself.
        {(1ull << 32) - 10, (1ull << 32) + 10, k, k},
        {Start(k - 1) - 1, (1ull << 32) + 10, k - 1, k},
        // Inside one chunk: none starts there.
        {Start(k) + 1, Start(k) + 1000, k + 1, k + 1},
        // The last piece, to the stream's end.
        {Start(kLast) - 3, Start(kLast) + 5 + age::kChunkTagSize, kLast, kLast + 1},
    };
    for (const Row& row : rows) {
        const ChunkSpan span = ChunksStartingIn(layout, kPlain, row.begin, row.end);
        EXPECT_EQ(span.first, row.first) << row.begin;
        EXPECT_EQ(span.end, row.past) << row.begin;
    }
    // The chunk's plaintext lands past 4 GiB in the joined file.
    EXPECT_EQ(layout.Chunk(k, kPlain).plainBegin, k * age::kChunkPlainSize);
    EXPECT_EQ(layout.Chunk(kLast, kPlain).plainSize, 5u);
}

}  // namespace
}  // namespace cleavix
