// Large memory comes zeroed and whole, from its first byte to its last,
// whether one thread or several made its pages present.

#include "platform/large_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace cleavix {
namespace {

TEST(LargeMemory, ZeroedAndWritableToItsEnd) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4097},
                                   std::size_t{(5 << 20) + 3}, std::size_t{(37 << 20) + 4095}}) {
        SCOPED_TRACE(size);
        auto* data = static_cast<char*>(AllocateLargeMemory(size));
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(std::all_of(data, data + size, [](char c) { return c == 0; }));
        std::memset(data, 0x5a, size);
        if (size > 0) {
            EXPECT_EQ(data[size - 1], 0x5a);
        }
        FreeLargeMemory(data, size);
    }
}

}  // namespace
}  // namespace cleavix
