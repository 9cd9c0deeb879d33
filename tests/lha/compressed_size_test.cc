// The match finder may change for speed, not for size: fixed inputs keep
// their compressed sizes within half a percent of the sizes pinned here,
// which are those of the chains that searched with gzip -6's effort.
#include <gtest/gtest.h>

#include <string>

#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

// Text, then bytes with many literals, then text with long repeats far back.
test::Bytes Sample(int kind) {
    if (kind == 0) return test::TextBytes(400000, 31);
    if (kind == 1) return test::SkewedBytes(300000, 32);
    test::Bytes b = test::TextBytes(30000, 33);
    const test::Bytes copy = b;
    for (int i = 0; i < 8; ++i) {
        b.insert(b.end(), copy.begin() + i * 1000, copy.end());
        const test::Bytes noise = test::RandomBytes(500, 34 + i);
        b.insert(b.end(), noise.begin(), noise.end());
    }
    return b;
}

TEST(CompressedSize, StaysWithinHalfAPercentOfThePinnedSizes) {
    struct Case {
        const char* method;
        int kind;
        size_t pinned;
    } cases[] = {
        {"-lh5-", 0, 74762}, {"-lh5-", 1, 212796}, {"-lh5-", 2, 51751},
        {"-lh6-", 0, 72974}, {"-lh6-", 1, 219276}, {"-lh6-", 2, 15529},
        {"-lh7-", 0, 73558}, {"-lh7-", 1, 221583}, {"-lh7-", 2, 15843},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " sample " + std::to_string(c.kind));
        const size_t size = test::MakeArchive({{"sample", Sample(c.kind)}}, c.method).size();
        EXPECT_LE(size * 1000, c.pinned * 1005) << size;
        EXPECT_GE(size * 1000, c.pinned * 995) << size;
    }
}

}  // namespace
}  // namespace cleavix::lha
