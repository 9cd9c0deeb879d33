#include <gtest/gtest.h>

#include <string>

#include "lha/lha.h"
#include "lha_test_util.h"

namespace cleavix::lha {
namespace {

TEST(Crc16, KnownCheckValues) {
    struct Case {
        std::string input;
        uint16_t crc;
    } cases[] = {
        {"", 0x0000},
        {"123456789", 0xBB3D},      // the CRC-16/ARC check value
        {"hello world\n", 0x9778},  // as jlha records it for this text
        {"a", 0xE8C1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc16(0, c.input.data(), c.input.size()), c.crc) << c.input;
}

TEST(Crc16, PiecewiseEqualsWhole) {
    test::Bytes data = test::RandomBytes(1000, 5);
    uint16_t whole = Crc16(0, data.data(), data.size());
    for (size_t split : {0, 1, 7, 8, 9, 500, 999}) {
        uint16_t c = Crc16(0, data.data(), split);
        EXPECT_EQ(Crc16(c, data.data() + split, data.size() - split), whole) << split;
    }
}

}  // namespace
}  // namespace cleavix::lha
