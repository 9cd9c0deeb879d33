#include "crc32.h"

#include <immintrin.h>
#include <zlib.h>

namespace cleavix {
namespace {

// The bytes folded at a time, and the least the folding takes.
constexpr std::size_t kFoldBytes = 64;

// Folding, for the bit-reflected polynomial 0x104C11DB7: four 128-bit
// accumulators take 64 bytes a round, each multiplied on by x^(512 ± 32)
// mod P; they are then folded into one (x^(128 ± 32)), that one reduced to
// 64 and 32 bits (x^64), and those to the remainder by Barrett's method
// (x^64 / P and P itself). The constants are those powers mod P, bit for
// bit reflected as the CRC's bits are.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t FoldBlocks(std::uint32_t crc,
                                                                  const unsigned char* p,
                                                                  std::size_t size) {
    const __m128i by512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i by128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i by64 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
#define LOAD(at) _mm_loadu_si128(reinterpret_cast<const __m128i*>(at))
#define FOLD(x, k, next) \
    _mm_xor_si128(       \
        _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next)
    // The CRC register is the complement of the value carried between
    // calls, and goes into the message's first 32 bits.
    __m128i x1 = _mm_xor_si128(LOAD(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x2 = LOAD(p + 16);
    __m128i x3 = LOAD(p + 32);
    __m128i x4 = LOAD(p + 48);
    p += kFoldBytes;
    size -= kFoldBytes;
    for (; size >= kFoldBytes; p += kFoldBytes, size -= kFoldBytes) {
        x1 = FOLD(x1, by512, LOAD(p));
        x2 = FOLD(x2, by512, LOAD(p + 16));
        x3 = FOLD(x3, by512, LOAD(p + 32));
        x4 = FOLD(x4, by512, LOAD(p + 48));
    }
    __m128i x = FOLD(x1, by128, x2);
    x = FOLD(x, by128, x3);
    x = FOLD(x, by128, x4);
    for (; size >= 16; p += 16, size -= 16) x = FOLD(x, by128, LOAD(p));
#undef LOAD
#undef FOLD
    x = _mm_xor_si128(_mm_clmulepi64_si128(x, by128, 0x10), _mm_srli_si128(x, 8));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), by64, 0x00),
                      _mm_srli_si128(x, 4));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return ~static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

std::uint32_t Library(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(crc, data, static_cast<z_size_t>(size)));
}

}  // namespace

bool Crc32Folds() {
    static const bool folds = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return folds;
}

std::uint32_t Crc32(std::uint32_t crc, const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (size < kFoldBytes || !Crc32Folds()) return Library(crc, bytes, size);
    // Whole 16-byte steps folded, the rest as zlib carries a CRC on.
    const std::size_t folded = size / 16 * 16;
    return Library(FoldBlocks(crc, bytes, folded), bytes + folded, size - folded);
}

}  // namespace cleavix
