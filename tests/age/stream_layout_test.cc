// Where plaintext lies in a sealed stream, past 4 GiB as well.

#include "age/stream_layout.h"

#include <gtest/gtest.h>

#include "age/format.h"

namespace cleavix::age {
namespace {

constexpr std::uint64_t kChunk = kChunkPlainSize;
constexpr std::uint64_t kSealed = kChunkSealedSize;
constexpr std::uint64_t kHead = 170;

TEST(StreamLayoutTest, SizesOfWholeStreams) {
    const StreamLayout layout(kHead);
    const struct {
        std::uint64_t plain;
        std::uint64_t chunks;
        std::uint64_t sealed;
    } cases[] = {
        {0, 1, kHead + 16},  // an empty stream still has its one empty chunk
        {1, 1, kHead + 17},
        {kChunk, 1, kHead + kSealed},
        {kChunk + 1, 2, kHead + kSealed + 17},
        {3 * kChunk, 3, kHead + 3 * kSealed},
        // 5 GiB and a byte: 81921 chunks, the counter well past 32 bits of bytes.
        {5ull << 30 | 1, 81921, kHead + (5ull << 30) + 1 + 81921 * 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreamLayout::ChunkCount(c.plain), c.chunks) << c.plain;
        EXPECT_EQ(layout.SealedSize(c.plain), c.sealed) << c.plain;
        EXPECT_EQ(layout.PlainSize(c.sealed), c.plain) << c.plain;
    }
}

TEST(StreamLayoutTest, NoPlaintextGivesSomeSealedSizes) {
    const StreamLayout layout(kHead);
    for (const std::uint64_t sealed : {kHead - 1, kHead, kHead + 15, kHead + kSealed + 1,
                                       kHead + kSealed + 16, kHead + 7 * kSealed + 15}) {
        EXPECT_FALSE(layout.PlainSize(sealed)) << sealed;
    }
}

TEST(StreamLayoutTest, OffsetsMapBothWays) {
    const StreamLayout layout(kHead);
    const struct {
        std::uint64_t plain;
        std::uint64_t sealed;
    } cases[] = {
        {0, kHead},
        {kChunk - 1, kHead + kChunk - 1},
        {kChunk, kHead + kSealed},
        {kChunk + 5, kHead + kSealed + 5},
        {(4ull << 30) + 3, kHead + (4ull << 30) + 3 + 65536 * 16},
        {(1ull << 40) + kChunk - 1, kHead + (1ull << 40) + kChunk - 1 + (1ull << 24) * 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout.SealedOffset(c.plain), c.sealed) << c.plain;
        EXPECT_EQ(layout.PlainOffset(c.sealed), c.plain) << c.plain;
        EXPECT_EQ(layout.ChunkOfSealedOffset(c.sealed), StreamLayout::ChunkOfPlainOffset(c.plain))
            << c.plain;
    }
    // In the head and in the tags no plaintext lies.
    for (const std::uint64_t sealed :
         {std::uint64_t{0}, kHead - 1, kHead + kChunk, kHead + kSealed - 1,
          kHead + (5000 * kSealed) + kChunk + 3}) {
        EXPECT_FALSE(layout.PlainOffset(sealed)) << sealed;
    }
}

TEST(StreamLayoutTest, APieceStartingMidChunkFindsTheWholeChunk) {
    const StreamLayout layout(kHead);
    const std::uint64_t plainSize = (6ull << 30) + 100;  // 6 GiB and 100 bytes
    // A piece boundary 4 GiB and change into the stream falls inside a tag's
    // chunk; the chunk begins in the piece before.
    const std::uint64_t pieceStart = (4ull << 30) + 12345;
    const ChunkPlace place = layout.Chunk(layout.ChunkOfSealedOffset(pieceStart), plainSize);
    EXPECT_LE(place.sealedBegin, pieceStart);
    EXPECT_GT(place.sealedBegin + place.sealedSize, pieceStart);
    EXPECT_EQ(place.sealedBegin, kHead + place.index * kSealed);
    EXPECT_EQ(place.plainBegin, place.index * kChunk);
    EXPECT_EQ(place.plainSize, kChunk);
    EXPECT_FALSE(place.last);

    const ChunkPlace last = layout.Chunk(StreamLayout::ChunkCount(plainSize) - 1, plainSize);
    EXPECT_TRUE(last.last);
    EXPECT_EQ(last.plainSize, 100u);
    EXPECT_EQ(last.sealedBegin + last.sealedSize, layout.SealedSize(plainSize));

    const ChunkPlace only = layout.Chunk(0, 0);
    EXPECT_TRUE(only.last);
    EXPECT_EQ(only.plainSize, 0u);
    EXPECT_EQ(only.sealedSize, 16u);
}

}  // namespace
}  // namespace cleavix::age
