#include "gf16_affine.h"

#include <immintrin.h>

#include "gf16.h"

// Only the two kernels below use instructions beyond the baseline, through
// their target attributes; the dispatch in gf16.cc calls them only where
// the processor has them.

namespace cleavix {
namespace {

// The matrix taking input bits `inShift`..+7 of a word to output bits
// `outShift`..+7 of its product: column j is the product of 2^(inShift+j).
std::uint64_t Matrix(const std::uint16_t (&columns)[16], int inShift, int outShift) {
    std::uint64_t matrix = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t row = 0;
        for (int j = 0; j < 8; ++j) {
            if ((columns[inShift + j] >> (outShift + i)) & 1) row |= std::uint64_t{1} << j;
        }
        matrix |= row << (8 * (7 - i));
    }
    return matrix;
}

// Each 32 bytes' two lanes swapped. The masked form, every lane taken,
// since the plain one leaves gcc warning of its undefined pass-through
// operand.
__attribute__((target("avx512f"))) inline __m512i SwapLanes(__m512i x) {
    return _mm512_mask_shuffle_i64x2(x, 0xFF, x, x, _MM_SHUFFLE(2, 3, 0, 1));
}

}  // namespace

Gf16Affine Gf16AffineOf(const Gf16& field, std::uint16_t factor) {
    std::uint16_t columns[16];
    for (int j = 0; j < 16; ++j)
        columns[j] = field.Multiply(factor, static_cast<std::uint16_t>(1u << j));
    Gf16Affine affine;
    affine.lowToLow = Matrix(columns, 0, 0);
    affine.lowToHigh = Matrix(columns, 0, 8);
    affine.highToLow = Matrix(columns, 8, 0);
    affine.highToHigh = Matrix(columns, 8, 8);
    return affine;
}

// Each 32 bytes are a lane of high bytes, then a lane of low bytes. The
// straight matrices go over the lanes as they lie (high to high, low to
// low), the crossed ones over the lanes swapped, and both products into
// the destination.
__attribute__((target("avx512f,avx512bw,avx512vl,gfni"))) void MultiplyAddSplitAvx512Gfni(
    const char* src, char* dest, const Gf16Affine& factor, std::size_t bytes) {
    const auto h = static_cast<long long>(factor.highToHigh);
    const auto l = static_cast<long long>(factor.lowToLow);
    const auto lh = static_cast<long long>(factor.lowToHigh);
    const auto hl = static_cast<long long>(factor.highToLow);
    const __m512i straight = _mm512_set_epi64(l, l, h, h, l, l, h, h);
    const __m512i crossed = _mm512_set_epi64(hl, hl, lh, lh, hl, hl, lh, lh);
    const __m256i straight256 = _mm256_set_epi64x(l, l, h, h);
    const __m256i crossed256 = _mm256_set_epi64x(hl, hl, lh, lh);
    std::size_t at = 0;
    for (; at + 128 <= bytes; at += 128) {
        const __m512i x0 = _mm512_loadu_si512(src + at);
        const __m512i x1 = _mm512_loadu_si512(src + at + 64);
        const __m512i s0 = SwapLanes(x0);
        const __m512i s1 = SwapLanes(x1);
        const __m512i a0 = _mm512_gf2p8affine_epi64_epi8(x0, straight, 0);
        const __m512i a1 = _mm512_gf2p8affine_epi64_epi8(x1, straight, 0);
        const __m512i b0 = _mm512_gf2p8affine_epi64_epi8(s0, crossed, 0);
        const __m512i b1 = _mm512_gf2p8affine_epi64_epi8(s1, crossed, 0);
        const __m512i d0 = _mm512_loadu_si512(dest + at);
        const __m512i d1 = _mm512_loadu_si512(dest + at + 64);
        _mm512_storeu_si512(dest + at, _mm512_ternarylogic_epi64(d0, a0, b0, 0x96));
        _mm512_storeu_si512(dest + at + 64, _mm512_ternarylogic_epi64(d1, a1, b1, 0x96));
    }
    for (; at + 64 <= bytes; at += 64) {
        const __m512i x = _mm512_loadu_si512(src + at);
        const __m512i s = SwapLanes(x);
        const __m512i a = _mm512_gf2p8affine_epi64_epi8(x, straight, 0);
        const __m512i b = _mm512_gf2p8affine_epi64_epi8(s, crossed, 0);
        const __m512i d = _mm512_loadu_si512(dest + at);
        _mm512_storeu_si512(dest + at, _mm512_ternarylogic_epi64(d, a, b, 0x96));
    }
    if (at < bytes) {  // one chunk of 32 left
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
        const __m256i s = _mm256_permute4x64_epi64(x, _MM_SHUFFLE(1, 0, 3, 2));
        const __m256i a = _mm256_gf2p8affine_epi64_epi8(x, straight256, 0);
        const __m256i b = _mm256_gf2p8affine_epi64_epi8(s, crossed256, 0);
        auto* d = reinterpret_cast<__m256i*>(dest + at);
        _mm256_storeu_si256(d, _mm256_ternarylogic_epi64(_mm256_loadu_si256(d), a, b, 0x96));
    }
}

__attribute__((target("avx2,gfni"))) void MultiplyAddSplitAvx2Gfni(const char* src, char* dest,
                                                                   const Gf16Affine& factor,
                                                                   std::size_t bytes) {
    const auto h = static_cast<long long>(factor.highToHigh);
    const auto l = static_cast<long long>(factor.lowToLow);
    const auto lh = static_cast<long long>(factor.lowToHigh);
    const auto hl = static_cast<long long>(factor.highToLow);
    const __m256i straight = _mm256_set_epi64x(l, l, h, h);
    const __m256i crossed = _mm256_set_epi64x(hl, hl, lh, lh);
    constexpr int kSwapLanes = _MM_SHUFFLE(1, 0, 3, 2);
    std::size_t at = 0;
    for (; at + 64 <= bytes; at += 64) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at + 32));
        const __m256i a0 = _mm256_gf2p8affine_epi64_epi8(x0, straight, 0);
        const __m256i a1 = _mm256_gf2p8affine_epi64_epi8(x1, straight, 0);
        const __m256i b0 =
            _mm256_gf2p8affine_epi64_epi8(_mm256_permute4x64_epi64(x0, kSwapLanes), crossed, 0);
        const __m256i b1 =
            _mm256_gf2p8affine_epi64_epi8(_mm256_permute4x64_epi64(x1, kSwapLanes), crossed, 0);
        auto* d0 = reinterpret_cast<__m256i*>(dest + at);
        auto* d1 = reinterpret_cast<__m256i*>(dest + at + 32);
        _mm256_storeu_si256(d0, _mm256_xor_si256(_mm256_loadu_si256(d0), _mm256_xor_si256(a0, b0)));
        _mm256_storeu_si256(d1, _mm256_xor_si256(_mm256_loadu_si256(d1), _mm256_xor_si256(a1, b1)));
    }
    if (at < bytes) {  // one chunk of 32 left
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
        const __m256i a = _mm256_gf2p8affine_epi64_epi8(x, straight, 0);
        const __m256i b =
            _mm256_gf2p8affine_epi64_epi8(_mm256_permute4x64_epi64(x, kSwapLanes), crossed, 0);
        auto* d = reinterpret_cast<__m256i*>(dest + at);
        _mm256_storeu_si256(d, _mm256_xor_si256(_mm256_loadu_si256(d), _mm256_xor_si256(a, b)));
    }
}

}  // namespace cleavix
