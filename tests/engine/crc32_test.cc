// CRC-32 by carry-less multiplication against zlib's, over the lengths
// around the folding's steps, at every alignment, carried on from earlier
// values as the slice checksums carry it.

#include "engine/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace cleavix {
namespace {

std::uint32_t ZlibCrc(std::uint32_t crc, const char* data, std::size_t size) {
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
}

TEST(Crc32, MatchesZlibAtEveryLengthAndAlignment) {
    if (!Crc32Folds()) GTEST_SKIP() << "the processor has no carry-less multiply";
    std::mt19937 random(3);
    std::vector<char> bytes((1 << 20) + 64);
    for (char& c : bytes) c = static_cast<char>(random());
    for (const std::size_t size :
         {0, 1, 15, 16, 63, 64, 65, 79, 80, 127, 128, 129, 191, 192, 4096 + 47, 1 << 20}) {
        for (const std::size_t shift : {0, 1, 7, 13, 32}) {
            for (const std::uint32_t start : {0u, 0xdeadbeefu}) {
                const char* data = bytes.data() + shift;
                EXPECT_EQ(Crc32(start, data, size), ZlibCrc(start, data, size))
                    << "size " << size << " shift " << shift << " start " << start;
            }
        }
    }
}

TEST(Crc32, CarriedOnInUnevenSteps) {
    std::mt19937 random(5);
    std::vector<char> bytes(300000);
    for (char& c : bytes) c = static_cast<char>(random());
    std::uint32_t crc = Crc32(0, nullptr, 0);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t step = std::min<std::size_t>(bytes.size() - at, random() % 5000);
        crc = Crc32(crc, bytes.data() + at, step);
        at += step;
    }
    EXPECT_EQ(crc, ZlibCrc(0, bytes.data(), bytes.size()));
}

}  // namespace
}  // namespace cleavix
