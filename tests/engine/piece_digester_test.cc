// The digest threads beside a copy loop: each piece's digest must be the
// SHA-256 of exactly its bytes, however blocks and pieces fall.

#include "engine/piece_digester.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/block_pool.h"
#include "platform/processors.h"
#include "tests/engine/engine_fixture.h"

namespace cleavix {
namespace {

// Hands `pieces` to a digester as a split's copy loop would: the bytes run
// through pool blocks of `blockSize` in one stream, so a block may end one
// piece and begin the next, and each block is filled only once the pool
// has one free.
std::vector<Sha256Digest> DigestLikeACopy(const std::vector<std::string>& pieces,
                                          std::size_t blockSize, std::size_t poolBlocks,
                                          int threads) {
    BlockPool pool(poolBlocks, blockSize);
    PieceDigester digester(threads);
    std::shared_ptr<char> block;
    std::size_t used = blockSize;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        for (std::size_t at = 0; at < pieces[p].size();) {
            if (used == blockSize) {
                block.reset();  // this loop's hold on a full block ends first
                block = pool.Acquire();
                used = 0;
            }
            const std::size_t n = std::min(blockSize - used, pieces[p].size() - at);
            std::memcpy(block.get() + used, pieces[p].data() + at, n);
            digester.Add(block, block.get() + used, n);
            used += n;
            at += n;
        }
        EXPECT_EQ(digester.EndPiece(), static_cast<std::int64_t>(p));
    }
    block.reset();
    return digester.Results();
}

std::vector<Sha256Digest> Direct(const std::vector<std::string>& pieces) {
    std::vector<Sha256Digest> digests;
    for (const std::string& p : pieces) digests.push_back(Sha256Of(p));
    return digests;
}

struct DigestCase {
    std::string what;
    std::vector<std::int64_t> sizes;
    std::size_t blockSize;
    std::size_t poolBlocks;
};

class PieceDigesterTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(PieceDigesterTest, EachPieceGetsTheDigestOfItsOwnBytes) {
    const DigestCase& c = GetParam();
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        pieces.push_back(PatternBytes(c.sizes[i], static_cast<unsigned>(i) + 7));
    }
    for (const int threads : {1, 2, 5}) {
        EXPECT_EQ(DigestLikeACopy(pieces, c.blockSize, c.poolBlocks, threads), Direct(pieces))
            << threads << " threads";
    }
}

std::vector<std::int64_t> Many(int count, std::int64_t size, std::int64_t last) {
    std::vector<std::int64_t> sizes(static_cast<std::size_t>(count - 1), size);
    sizes.push_back(last);
    return sizes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PieceDigesterTest,
    ::testing::Values(DigestCase{"many pieces in tiny blocks", Many(300, 37, 5), 16, 3},
                      DigestCase{"pieces much smaller than a block", Many(500, 10, 3), 4096, 2},
                      DigestCase{"one piece over many blocks", {200000}, 1000, 4},
                      DigestCase{"one empty piece", {0}, 64, 2},
                      DigestCase{"an exact multiple ends empty", Many(4, 4096, 0), 1024, 2},
                      DigestCase{"empty pieces among others", {0, 5000, 0, 0, 1, 0}, 512, 2},
                      DigestCase{"a single pool block", Many(50, 3000, 17), 1000, 1}),
    [](const auto& info) { return RowName(info.param.what); });

TEST(PieceDigesterWaitTest, AnEndedPieceCanBeAwaitedWhileLaterOnesArrive) {
    PieceDigester digester(3);
    const std::string first = PatternBytes(100000);
    auto owner = std::shared_ptr<const char>(new char[first.size()], std::default_delete<char[]>());
    std::memcpy(const_cast<char*>(owner.get()), first.data(), first.size());
    digester.Add(owner, owner.get(), first.size());
    const std::int64_t piece = digester.EndPiece();
    digester.Add(owner, owner.get(), 10);  // the next piece has begun
    EXPECT_EQ(digester.Wait(piece), Sha256Of(first));
    EXPECT_TRUE(digester.Ready(piece));
    EXPECT_FALSE(digester.Ready(piece + 1));  // not ended yet
    digester.EndPiece();
    EXPECT_EQ(digester.Wait(piece + 1), Sha256Of(first.substr(0, 10)));
    // Once hashed, the digester holds no block any more.
    EXPECT_EQ(owner.use_count(), 1);
}

TEST(PieceDigesterWaitTest, ThreadCountFitsTheProcessors) {
    EXPECT_EQ(DigestThreadCount(), std::max(2, ProcessorCount()));
}

}  // namespace
}  // namespace cleavix
