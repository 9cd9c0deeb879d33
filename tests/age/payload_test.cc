// The payload's chunks: sealed in any order and opened from any chunk, and
// every way a payload is damaged told apart.

#include "age/payload.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "age/chunk.h"
#include "age/format.h"
#include "age/stream_layout.h"
#include "tests/age/age_bytes.h"
#include "tests/support/temp_folder.h"

namespace cleavix::age {
namespace {

constexpr std::size_t kChunk = kChunkPlainSize;
constexpr std::size_t kSealed = kChunkSealedSize;

PayloadKey TestKey(std::uint8_t seed) {
    PayloadKey key;
    for (std::size_t i = 0; i < key.bytes().size(); ++i) {
        key.bytes()[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return key;
}

TEST(PayloadTest, RoundTripsAtChunkBoundariesAndBetween) {
    const PayloadKey key = TestKey(1);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1,
                                   3 * kChunk, 3 * kChunk + 5}) {
        const std::string plain = PatternBytes(static_cast<std::int64_t>(size), 3);
        const std::vector<std::uint8_t> sealed = SealPayload(key, AsBytes(plain));
        EXPECT_EQ(sealed.size(), StreamLayout(0).SealedSize(size)) << size;
        std::vector<std::uint8_t> opened;
        const PayloadResult result = OpenPayload(key, sealed, &opened);
        EXPECT_EQ(result.status, PayloadStatus::kOk) << size;
        EXPECT_EQ(AsText(opened), plain) << size;
        const PayloadResult otherKey = OpenPayload(TestKey(2), sealed, &opened);
        EXPECT_NE(otherKey.status, PayloadStatus::kOk) << size;
        EXPECT_EQ(otherKey.chunk, 0u) << size;
    }
}

TEST(PayloadTest, ChunksSealedOutOfOrderMakeTheSameStream) {
    // As threads of a split would: each chunk sealed on its own, the last first.
    const PayloadKey key = TestKey(4);
    const std::string plain = PatternBytes(2 * kChunk + 777, 5);
    const StreamLayout layout(0);
    std::vector<std::uint8_t> sealed(layout.SealedSize(plain.size()));
    for (std::uint64_t i = StreamLayout::ChunkCount(plain.size()); i-- > 0;) {
        const ChunkPlace place = layout.Chunk(i, plain.size());
        ASSERT_TRUE(SealChunk(key, i, place.last,
                              AsBytes(plain).subspan(place.plainBegin, place.plainSize),
                              std::span(sealed).subspan(place.sealedBegin, place.sealedSize)));
    }
    EXPECT_EQ(sealed, SealPayload(key, AsBytes(plain)));

    // A join that starts from a piece in the middle of chunk 1 opens that
    // chunk alone, from its start in the piece before.
    const std::uint64_t pieceStart = kSealed + 1000;
    const ChunkPlace place = layout.Chunk(layout.ChunkOfSealedOffset(pieceStart), plain.size());
    std::vector<std::uint8_t> out(place.plainSize);
    ASSERT_TRUE(OpenChunk(key, place.index, place.last,
                          std::span(sealed).subspan(place.sealedBegin, place.sealedSize), out));
    EXPECT_EQ(AsText(out), plain.substr(place.plainBegin, place.plainSize));
}

TEST(PayloadTest, OneSealerMakesTheSameStreamChunkAfterChunk) {
    // Nothing of one chunk, a refused one included, carries into the next.
    const PayloadKey key = TestKey(8);
    for (const std::size_t size : {std::size_t{0}, 3 * kChunk, 3 * kChunk + 9}) {
        const std::string plain = PatternBytes(static_cast<std::int64_t>(size), 9);
        const StreamLayout layout(0);
        std::vector<std::uint8_t> sealed(layout.SealedSize(size));
        ChunkSealer sealer(key);
        for (std::uint64_t i = StreamLayout::ChunkCount(size); i-- > 0;) {
            const ChunkPlace place = layout.Chunk(i, size);
            const std::span<std::uint8_t> out =
                std::span(sealed).subspan(place.sealedBegin, place.sealedSize);
            // Sealed where it lies, as a split seals in the buffer it writes.
            std::copy_n(plain.begin() + static_cast<std::ptrdiff_t>(place.plainBegin),
                        place.plainSize, out.begin());
            ASSERT_TRUE(sealer.Seal(i, place.last, out.first(place.plainSize), out)) << size;
            std::vector<std::uint8_t> scrap(kChunkTagSize + 1);
            EXPECT_FALSE(sealer.Seal(i, false, AsBytes(plain).first(size > 0 ? 1 : 0), scrap));
        }
        EXPECT_EQ(sealed, SealPayload(key, AsBytes(plain))) << size;
    }
}

TEST(PayloadTest, ChunkSizesFollowTheRules) {
    const PayloadKey key = TestKey(6);
    const std::string full(kChunk, 'f');
    std::vector<std::uint8_t> out(kChunk + 1 + kChunkTagSize);
    const auto sealInto = [&](std::uint64_t index, bool last, std::size_t size) {
        return SealChunk(key, index, last, AsBytes(full).first(std::min(size, kChunk)),
                         std::span(out).first(std::min(size, kChunk) + kChunkTagSize));
    };
    EXPECT_TRUE(sealInto(0, true, 0));    // the empty stream
    EXPECT_FALSE(sealInto(1, true, 0));   // an empty last chunk after others
    EXPECT_FALSE(sealInto(0, false, 5));  // a short chunk that is not the last
    EXPECT_TRUE(sealInto(9, true, 5));
    EXPECT_TRUE(sealInto(9, false, kChunk));
    EXPECT_FALSE(SealChunk(key, 0, true, AsBytes(full), std::span(out).first(kChunk)));
    const std::string tooBig(kChunk + 1, 'x');
    EXPECT_FALSE(SealChunk(key, 0, true, AsBytes(tooBig), out));
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t begin,
                                std::size_t size) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(begin),
            bytes.begin() + static_cast<std::ptrdiff_t>(begin + size)};
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

TEST(PayloadTest, EachDamageIsToldApart) {
    const PayloadKey key = TestKey(8);
    // Four chunks, the last short.
    const std::string plain = PatternBytes(3 * kChunk + 300, 9);
    const std::vector<std::uint8_t> good = SealPayload(key, AsBytes(plain));
    const auto chunk = [&](std::size_t i) {
        return Slice(good, i * kSealed, std::min(kSealed, good.size() - i * kSealed));
    };
    std::vector<std::uint8_t> flipped = good;
    flipped[kSealed + 40] ^= 0x20;
    std::vector<std::uint8_t> lastFlipped = good;
    lastFlipped.back() ^= 0x01;
    // A full last chunk, so that a stream cut after chunk 0 ends on a boundary.
    const std::string evenPlain = PatternBytes(2 * kChunk, 9);
    const std::vector<std::uint8_t> even = SealPayload(key, AsBytes(evenPlain));
    // Two full chunks neither of which is the last, then an empty last one.
    std::vector<std::uint8_t> secondNotLast(kSealed);
    ASSERT_TRUE(SealChunk(key, 1, false, AsBytes(evenPlain).subspan(kChunk), secondNotLast));
    // No writer of ours makes the empty last chunk after others: sealed by
    // hand, counter 2 and the last flag.
    std::vector<std::uint8_t> emptyLast(kChunkTagSize);
    const std::uint8_t nonce[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1};
    ASSERT_EQ(
        crypto_aead_chacha20poly1305_ietf_encrypt(emptyLast.data(), nullptr, nullptr, 0, nullptr, 0,
                                                  nullptr, nonce, key.bytes().data()),
        0);

    const struct {
        const char* name;
        std::vector<std::uint8_t> sealed;
        PayloadStatus status;
        std::uint64_t chunk;
    } cases[] = {
        {"flipped", flipped, PayloadStatus::kChunkForged, 1},
        {"last chunk flipped", lastFlipped, PayloadStatus::kEndDamaged, 3},
        {"swapped", Join({chunk(0), chunk(2), chunk(1), chunk(3)}), PayloadStatus::kChunkOutOfOrder,
         1},
        {"one left out", Join({chunk(0), chunk(2), chunk(3)}), PayloadStatus::kChunkOutOfOrder, 1},
        {"duplicated", Join({chunk(0), chunk(1), chunk(1), chunk(2), chunk(3)}),
         PayloadStatus::kChunkRepeated, 2},
        {"cut mid-chunk", Slice(good, 0, kSealed + 5000), PayloadStatus::kEndDamaged, 1},
        {"cut in a tag", Slice(good, 0, 3 * kSealed + 10), PayloadStatus::kEndDamaged, 3},
        {"last chunk missing", Slice(even, 0, kSealed), PayloadStatus::kLastChunkMissing, 1},
        {"no chunk", {}, PayloadStatus::kLastChunkMissing, 0},
        {"trailing data", Join({even, {1, 2, 3}}), PayloadStatus::kTrailingData, 1},
        {"empty last chunk", Join({Slice(even, 0, kSealed), secondNotLast, emptyLast}),
         PayloadStatus::kEmptyLastChunk, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> opened;
        const PayloadResult result = OpenPayload(key, c.sealed, &opened);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.chunk, c.chunk) << c.name;
        // What came out before the damage is the plaintext's start.
        EXPECT_EQ(opened.size(), result.chunk * kChunk) << c.name;
    }
}

}  // namespace
}  // namespace cleavix::age
