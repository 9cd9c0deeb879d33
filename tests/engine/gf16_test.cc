// The field of the recovery volumes: GF(2^16) over 0x1100B, checked
// against a plain shift-and-add product, and the format's input constants.

#include "engine/gf16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace cleavix {
namespace {

// Carry-less multiplication reduced by the polynomial, a bit at a time.
std::uint16_t SlowProduct(std::uint16_t a, std::uint16_t b) {
    std::uint32_t product = 0;
    std::uint32_t shifted = a;
    for (int bit = 0; bit < 16; ++bit) {
        if ((b >> bit) & 1) product ^= shifted;
        shifted <<= 1;
        if (shifted & 0x10000) shifted ^= kGf16Polynomial;
    }
    return static_cast<std::uint16_t>(product);
}

TEST(Gf16, ProductsOfTheField) {
    ASSERT_NE(Gf16::Field(), nullptr);
    const Gf16& field = *Gf16::Field();
    struct Row {
        std::uint16_t a, b, product;
    };
    // x^15 * x = x^16 = x^12 + x^3 + x + 1 under 0x1100B.
    const Row rows[] = {{0x8000, 2, 0x100B},
                        {0x1234, 1, 0x1234},
                        {0x1234, 0, 0},
                        {2, 2, 4},
                        {0xFFFF, 0xFFFF, SlowProduct(0xFFFF, 0xFFFF)}};
    for (const Row& r : rows) EXPECT_EQ(field.Multiply(r.a, r.b), r.product) << r.a << " " << r.b;
    for (std::uint32_t a = 1; a < 65536; a += 257) {
        for (std::uint32_t b = 3; b < 65536; b += 1009) {
            ASSERT_EQ(field.Multiply(a, b), SlowProduct(a, b)) << a << " " << b;
        }
    }
}

TEST(Gf16, TwoGeneratesTheWholeGroup) {
    ASSERT_NE(Gf16::Field(), nullptr);
    const Gf16& field = *Gf16::Field();
    std::vector<bool> seen(65536, false);
    for (std::uint32_t n = 0; n < kGf16Order; ++n) {
        const std::uint16_t power = field.PowerOfTwo(n);
        ASSERT_NE(power, 0);
        ASSERT_FALSE(seen[power]) << n;
        seen[power] = true;
    }
    EXPECT_EQ(field.PowerOfTwo(16), 0x100B);
    EXPECT_EQ(field.PowerOfTwo(kGf16Order), 1);
}

TEST(Gf16, RegionMultiplyAddsEveryLittleEndianWord) {
    ASSERT_NE(Gf16::Field(), nullptr);
    const Gf16& field = *Gf16::Field();
    // Lengths around the library's vector widths, from aligned starts.
    for (const std::size_t words : {1u, 7u, 8u, 31u, 64u, 1000u}) {
        alignas(64) std::uint8_t src[2048];
        alignas(64) std::uint8_t dest[2048];
        for (std::size_t i = 0; i < sizeof src; ++i) {
            src[i] = static_cast<std::uint8_t>(i * 7 + 3);
            dest[i] = static_cast<std::uint8_t>(i * 13 + 1);
        }
        std::uint8_t before[2048];
        std::memcpy(before, dest, sizeof dest);
        field.MultiplyAdd(src, dest, 0xBEEF, words * 2);
        for (std::size_t w = 0; w < words; ++w) {
            const auto in = static_cast<std::uint16_t>(src[2 * w] | src[2 * w + 1] << 8);
            const auto old = static_cast<std::uint16_t>(before[2 * w] | before[2 * w + 1] << 8);
            const auto got = static_cast<std::uint16_t>(dest[2 * w] | dest[2 * w + 1] << 8);
            ASSERT_EQ(got, old ^ SlowProduct(in, 0xBEEF)) << words << " words, word " << w;
        }
        EXPECT_EQ(std::memcmp(dest + words * 2, before + words * 2, sizeof dest - words * 2), 0)
            << "bytes past the region changed";
    }
}

// The faster alternate mapping must give the same products once its
// words are put back, and the mapping both ways must be each other's
// inverse.
TEST(Gf16, SplitWordsGiveTheSameProducts) {
    ASSERT_NE(Gf16::Field(), nullptr);
    const Gf16& field = *Gf16::Field();
    constexpr std::size_t kBytes = 4 * kGf16SplitChunk;
    alignas(64) char src[kBytes];
    alignas(64) char dest[kBytes];
    for (std::size_t i = 0; i < kBytes; ++i) {
        src[i] = static_cast<char>(i * 11 + 5);
        dest[i] = static_cast<char>(i * 3 + 9);
    }
    alignas(64) char splitSrc[kBytes];
    alignas(64) char splitDest[kBytes];
    ToSplitWords(src, splitSrc, kBytes);
    ToSplitWords(dest, splitDest, kBytes);
    // The high byte of the first word leads its chunk.
    EXPECT_EQ(splitSrc[0], src[1]);
    EXPECT_EQ(splitSrc[kGf16SplitChunk / 2], src[0]);
    field.MultiplyAdd(src, dest, 0x1234, kBytes);
    field.MultiplyAddSplit(splitSrc, splitDest, 0x1234, kBytes);
    FromSplitWords(splitDest, splitDest, kBytes);
    EXPECT_EQ(std::memcmp(splitDest, dest, kBytes), 0);
}

// Puts the field back on the processor's best kernel when a test is done.
class Gf16Kernels : public ::testing::TestWithParam<Gf16Kernel> {
  protected:
    void SetUp() override {
        ASSERT_NE(Gf16::Field(), nullptr);
        if (!Gf16KernelSupported(GetParam())) GTEST_SKIP() << "not on this processor";
        ASSERT_TRUE(Gf16::Field()->UseKernel(GetParam()));
    }
    void TearDown() override { Gf16::Field()->UseKernel(BestGf16Kernel()); }
};

// Every kernel against GF-Complete's: random constants (and the edges 0,
// 1 and 0xFFFF), sizes of any count of chunks, so not only multiples of a
// vector, and regions at any offset from a vector boundary.
TEST_P(Gf16Kernels, MatchTheLibraryOverTheAlternateMapping) {
    const Gf16& field = *Gf16::Field();
    std::mt19937 random(25);
    constexpr std::size_t kMost = 97 * kGf16SplitChunk;
    alignas(64) char src[kMost];
    alignas(64) char expected[kMost];
    alignas(64) char store[2 * kMost + 256];
    for (int round = 0; round < 300; ++round) {
        const std::size_t bytes = (random() % 97 + 1) * kGf16SplitChunk;
        std::uint16_t factor = static_cast<std::uint16_t>(random());
        if (round < 3) factor = std::array<std::uint16_t, 3>{0, 1, 0xFFFF}[round];
        for (std::size_t i = 0; i < bytes; ++i) {
            src[i] = static_cast<char>(random());
            expected[i] = static_cast<char>(random());
        }
        // GF-Complete's own code wants both on a 16-byte boundary.
        const std::size_t grain = GetParam() == Gf16Kernel::kLibrary ? 16 : 1;
        char* const in = store + random() % 64 / grain * grain;
        char* const out = store + kMost + 64 + random() % 64 / grain * grain;
        std::memcpy(in, src, bytes);
        std::memcpy(out, expected, bytes);
        out[bytes] = 0x5A;
        ASSERT_TRUE(field.UseKernel(Gf16Kernel::kLibrary));
        field.MultiplyAddSplit(src, expected, factor, bytes);
        ASSERT_TRUE(field.UseKernel(GetParam()));
        if (round % 2 == 0) {
            field.MultiplyAddSplit(in, out, field.Prepare(factor), bytes);
        } else {
            field.MultiplyAddSplit(in, out, factor, bytes);
        }
        ASSERT_EQ(std::memcmp(out, expected, bytes), 0)
            << bytes << " bytes by " << factor << " at offsets " << (in - store) << ", "
            << (out - store - kMost - 64);
        ASSERT_EQ(out[bytes], 0x5A) << "wrote past the region";
        ASSERT_EQ(std::memcmp(in, src, bytes), 0) << "changed its source";
    }
}

INSTANTIATE_TEST_SUITE_P(EachKernel, Gf16Kernels,
                         ::testing::Values(Gf16Kernel::kLibrary, Gf16Kernel::kAvx2Gfni,
                                           Gf16Kernel::kAvx512Gfni));

TEST(Gf16, UsesTheBestKernelTheProcessorHas) {
    ASSERT_NE(Gf16::Field(), nullptr);
    EXPECT_EQ(Gf16::Field()->kernel(), BestGf16Kernel());
    EXPECT_TRUE(Gf16KernelSupported(Gf16Kernel::kLibrary));
    // What the processor says decides, so that a build runs on older ones.
    EXPECT_EQ(Gf16KernelSupported(Gf16Kernel::kAvx512Gfni),
              __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                  __builtin_cpu_supports("gfni"));
    EXPECT_EQ(Gf16KernelSupported(Gf16Kernel::kAvx2Gfni),
              __builtin_cpu_supports("avx2") && __builtin_cpu_supports("gfni"));
}

TEST(Gf16, InputConstantsSkipMultiplesOfTheGroupsFactors) {
    const std::vector<std::uint32_t> first = InputConstantExponents(12);
    EXPECT_EQ(first, (std::vector<std::uint32_t>{1, 2, 4, 7, 8, 11, 13, 14, 16, 19, 22, 23}));
    // Exactly enough for the format's 32,768 source blocks.
    const std::vector<std::uint32_t> all = InputConstantExponents(40000);
    ASSERT_EQ(all.size(), 32768u);
    EXPECT_EQ(all.back(), 65534u);
}

}  // namespace
}  // namespace cleavix
