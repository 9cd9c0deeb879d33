// MD5's block function (RFC 1321) for up to three streams interleaved in
// the scalar registers, and for 8 (AVX2) or 16 (AVX-512) streams in the
// 32-bit lanes of a vector. Every kernel runs the
// same 64 steps: in step i, with f one of the four round functions of b, c
// and d, a becomes b + ((a + f + K[i] + M[g]) <<< s), and the four words
// turn round by one. The vector kernels first turn each stream's block
// (a row of 16 words) into 16 vectors of one word of every stream (a
// transpose), so that M[g] is a vector. They are compiled with target
// attributes, so the build runs on any x86-64 and the kernel is chosen by
// what the processor reports.

#include <immintrin.h>

#include <cstring>

#include "md5_lanes.h"

namespace cleavix {
namespace {

// K[i] = floor(|sin(i + 1)| * 2^32).
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Read in place of a stream that takes no part, so that every lane loads
// something; its results are dropped.
alignas(64) constexpr unsigned char kIdleBlock[64] = {};

// The 64 steps over words a, b, c, d and message vectors m[0..15], with
// the operations ADD, ROL, F, G, H, I and K(i) defined for the kernel.
// Each round takes the message words in its own order (g = i, 5i + 1,
// 3i + 5, 7i, mod 16) and rotates by its own four amounts.
#define MD5_STEP(FN, a, b, c, d, g, i, s) \
    a = ADD(b, ROL(ADD(FN(b, c, d), ADD(a, ADD(K(i), m[g]))), s))
#define MD5_STEPS                        \
    MD5_STEP(F, a, b, c, d, 0, 0, 7);    \
    MD5_STEP(F, d, a, b, c, 1, 1, 12);   \
    MD5_STEP(F, c, d, a, b, 2, 2, 17);   \
    MD5_STEP(F, b, c, d, a, 3, 3, 22);   \
    MD5_STEP(F, a, b, c, d, 4, 4, 7);    \
    MD5_STEP(F, d, a, b, c, 5, 5, 12);   \
    MD5_STEP(F, c, d, a, b, 6, 6, 17);   \
    MD5_STEP(F, b, c, d, a, 7, 7, 22);   \
    MD5_STEP(F, a, b, c, d, 8, 8, 7);    \
    MD5_STEP(F, d, a, b, c, 9, 9, 12);   \
    MD5_STEP(F, c, d, a, b, 10, 10, 17); \
    MD5_STEP(F, b, c, d, a, 11, 11, 22); \
    MD5_STEP(F, a, b, c, d, 12, 12, 7);  \
    MD5_STEP(F, d, a, b, c, 13, 13, 12); \
    MD5_STEP(F, c, d, a, b, 14, 14, 17); \
    MD5_STEP(F, b, c, d, a, 15, 15, 22); \
    MD5_STEP(G, a, b, c, d, 1, 16, 5);   \
    MD5_STEP(G, d, a, b, c, 6, 17, 9);   \
    MD5_STEP(G, c, d, a, b, 11, 18, 14); \
    MD5_STEP(G, b, c, d, a, 0, 19, 20);  \
    MD5_STEP(G, a, b, c, d, 5, 20, 5);   \
    MD5_STEP(G, d, a, b, c, 10, 21, 9);  \
    MD5_STEP(G, c, d, a, b, 15, 22, 14); \
    MD5_STEP(G, b, c, d, a, 4, 23, 20);  \
    MD5_STEP(G, a, b, c, d, 9, 24, 5);   \
    MD5_STEP(G, d, a, b, c, 14, 25, 9);  \
    MD5_STEP(G, c, d, a, b, 3, 26, 14);  \
    MD5_STEP(G, b, c, d, a, 8, 27, 20);  \
    MD5_STEP(G, a, b, c, d, 13, 28, 5);  \
    MD5_STEP(G, d, a, b, c, 2, 29, 9);   \
    MD5_STEP(G, c, d, a, b, 7, 30, 14);  \
    MD5_STEP(G, b, c, d, a, 12, 31, 20); \
    MD5_STEP(H, a, b, c, d, 5, 32, 4);   \
    MD5_STEP(H, d, a, b, c, 8, 33, 11);  \
    MD5_STEP(H, c, d, a, b, 11, 34, 16); \
    MD5_STEP(H, b, c, d, a, 14, 35, 23); \
    MD5_STEP(H, a, b, c, d, 1, 36, 4);   \
    MD5_STEP(H, d, a, b, c, 4, 37, 11);  \
    MD5_STEP(H, c, d, a, b, 7, 38, 16);  \
    MD5_STEP(H, b, c, d, a, 10, 39, 23); \
    MD5_STEP(H, a, b, c, d, 13, 40, 4);  \
    MD5_STEP(H, d, a, b, c, 0, 41, 11);  \
    MD5_STEP(H, c, d, a, b, 3, 42, 16);  \
    MD5_STEP(H, b, c, d, a, 6, 43, 23);  \
    MD5_STEP(H, a, b, c, d, 9, 44, 4);   \
    MD5_STEP(H, d, a, b, c, 12, 45, 11); \
    MD5_STEP(H, c, d, a, b, 15, 46, 16); \
    MD5_STEP(H, b, c, d, a, 2, 47, 23);  \
    MD5_STEP(I, a, b, c, d, 0, 48, 6);   \
    MD5_STEP(I, d, a, b, c, 7, 49, 10);  \
    MD5_STEP(I, c, d, a, b, 14, 50, 15); \
    MD5_STEP(I, b, c, d, a, 5, 51, 21);  \
    MD5_STEP(I, a, b, c, d, 12, 52, 6);  \
    MD5_STEP(I, d, a, b, c, 3, 53, 10);  \
    MD5_STEP(I, c, d, a, b, 10, 54, 15); \
    MD5_STEP(I, b, c, d, a, 1, 55, 21);  \
    MD5_STEP(I, a, b, c, d, 8, 56, 6);   \
    MD5_STEP(I, d, a, b, c, 15, 57, 10); \
    MD5_STEP(I, c, d, a, b, 6, 58, 15);  \
    MD5_STEP(I, b, c, d, a, 13, 59, 21); \
    MD5_STEP(I, a, b, c, d, 4, 60, 6);   \
    MD5_STEP(I, d, a, b, c, 11, 61, 10); \
    MD5_STEP(I, c, d, a, b, 2, 62, 15);  \
    MD5_STEP(I, b, c, d, a, 9, 63, 21)

// A few streams in the scalar registers, step for step: a step of one
// does not wait for the others', so the processor runs them side by side
// as it cannot run the steps of one stream.
template <std::size_t N>
struct Words {
    std::uint32_t v[N];
};

template <std::size_t N, typename Op>
inline Words<N> Each(Op op, const Words<N>& x, const Words<N>& y, const Words<N>& z) {
    Words<N> out;
    for (std::size_t k = 0; k < N; ++k) out.v[k] = op(x.v[k], y.v[k], z.v[k]);
    return out;
}

template <std::size_t N>
inline Words<N> Add(const Words<N>& x, const Words<N>& y) {
    return Each([](std::uint32_t p, std::uint32_t q, std::uint32_t) { return p + q; }, x, y, y);
}

template <int S, std::size_t N>
inline Words<N> Rol(const Words<N>& x) {
    return Each(
        [](std::uint32_t p, std::uint32_t, std::uint32_t) { return (p << S) | (p >> (32 - S)); }, x,
        x, x);
}

template <std::size_t N>
inline Words<N> Same(std::uint32_t value) {
    Words<N> out;
    for (std::size_t k = 0; k < N; ++k) out.v[k] = value;
    return out;
}

template <std::size_t N>
void ScalarBlocks(Md5LaneWords& state, const std::size_t* lanes, const unsigned char* const* rows,
                  std::size_t blocks) {
#define ADD(x, y) Add(x, y)
#define ROL(x, s) Rol<s>(x)
#define F(x, y, z)                                                                               \
    Each([](std::uint32_t p, std::uint32_t q, std::uint32_t r) { return r ^ (p & (q ^ r)); }, x, \
         y, z)
#define G(x, y, z)                                                                               \
    Each([](std::uint32_t p, std::uint32_t q, std::uint32_t r) { return q ^ (r & (p ^ q)); }, x, \
         y, z)
#define H(x, y, z) \
    Each([](std::uint32_t p, std::uint32_t q, std::uint32_t r) { return p ^ q ^ r; }, x, y, z)
#define I(x, y, z) \
    Each([](std::uint32_t p, std::uint32_t q, std::uint32_t r) { return q ^ (p | ~r); }, x, y, z)
#define K(i) Same<N>(kSine[i])
    Words<N> wa, wb, wc, wd;
    const unsigned char* row[N];
    for (std::size_t k = 0; k < N; ++k) {
        wa.v[k] = state.a[lanes[k]];
        wb.v[k] = state.b[lanes[k]];
        wc.v[k] = state.c[lanes[k]];
        wd.v[k] = state.d[lanes[k]];
        row[k] = rows[lanes[k]];
    }
    for (std::size_t n = 0; n < blocks; ++n) {
        Words<N> m[16];
        for (std::size_t k = 0; k < N; ++k) {
            // x86 is little-endian, as the message words are.
            for (int w = 0; w < 16; ++w) std::memcpy(&m[w].v[k], row[k] + 64 * n + 4 * w, 4);
        }
        Words<N> a = wa, b = wb, c = wc, d = wd;
        MD5_STEPS;
        wa = Add(wa, a);
        wb = Add(wb, b);
        wc = Add(wc, c);
        wd = Add(wd, d);
    }
    for (std::size_t k = 0; k < N; ++k) {
        state.a[lanes[k]] = wa.v[k];
        state.b[lanes[k]] = wb.v[k];
        state.c[lanes[k]] = wc.v[k];
        state.d[lanes[k]] = wd.v[k];
    }
#undef ADD
#undef ROL
#undef F
#undef G
#undef H
#undef I
#undef K
}

// One stream alone, in plain variables: a little faster than the same
// through the template.
void OneStreamBlocks(std::uint32_t& wa, std::uint32_t& wb, std::uint32_t& wc, std::uint32_t& wd,
                     const unsigned char* row, std::size_t blocks) {
#define ADD(x, y) ((x) + (y))
#define ROL(x, s) (((x) << (s)) | ((x) >> (32 - (s))))
#define F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))
#define K(i) kSine[i]
    for (std::size_t n = 0; n < blocks; ++n, row += 64) {
        std::uint32_t m[16];
        std::memcpy(m, row, 64);  // x86 is little-endian, as the message words are
        std::uint32_t a = wa, b = wb, c = wc, d = wd;
        MD5_STEPS;
        wa += a;
        wb += b;
        wc += c;
        wd += d;
    }
#undef ADD
#undef ROL
#undef F
#undef G
#undef H
#undef I
#undef K
}

// The streams of `active` three, two or one at a time.
void ScalarLanes(Md5LaneWords& state, const unsigned char* const* rows, std::uint32_t active,
                 std::size_t blocks) {
    std::size_t lanes[kMd5MostLanes];
    std::size_t count = 0;
    for (std::size_t l = 0; l < kMd5MostLanes; ++l) {
        if ((active >> l & 1) != 0) lanes[count++] = l;
    }
    std::size_t at = 0;
    for (; count - at >= 3; at += 3) ScalarBlocks<3>(state, lanes + at, rows, blocks);
    if (count - at == 2) ScalarBlocks<2>(state, lanes + at, rows, blocks);
    if (count - at == 1) {
        const std::size_t l = lanes[at];
        OneStreamBlocks(state.a[l], state.b[l], state.c[l], state.d[l], rows[l], blocks);
    }
}

// Rows r[0..7] of eight 32-bit words become columns: r[j] then holds
// word j of every row. Each stage swaps the off-diagonal halves of the
// 2x2 blocks of one size (one word, a pair, four), as a transpose is the
// swap at every size.
__attribute__((target("avx2"))) inline void Transpose8(__m256i* r) {
    for (int i = 0; i < 8; i += 2) {
        const __m256i x = r[i];
        const __m256i y = r[i + 1];
        r[i] = _mm256_blend_epi32(x, _mm256_slli_epi64(y, 32), 0xaa);
        r[i + 1] = _mm256_blend_epi32(_mm256_srli_epi64(x, 32), y, 0xaa);
    }
    for (int i : {0, 1, 4, 5}) {
        const __m256i x = r[i];
        const __m256i y = r[i + 2];
        r[i] = _mm256_unpacklo_epi64(x, y);
        r[i + 2] = _mm256_unpackhi_epi64(x, y);
    }
    for (int i = 0; i < 4; ++i) {
        const __m256i x = r[i];
        const __m256i y = r[i + 4];
        r[i] = _mm256_permute2x128_si256(x, y, 0x20);
        r[i + 4] = _mm256_permute2x128_si256(x, y, 0x31);
    }
}

// Eight streams, lanes `first` to `first` + 7 of the words.
__attribute__((target("avx2"))) void Avx2Blocks(Md5LaneWords& state, std::size_t first,
                                                const unsigned char* const* rows,
                                                std::uint32_t active, std::size_t blocks) {
    const unsigned char* at[8];
    std::size_t step[8];
    std::uint32_t laneMask[8];
    for (int l = 0; l < 8; ++l) {
        const bool on = (active >> l & 1) != 0;
        at[l] = on ? rows[l] : kIdleBlock;
        step[l] = on ? 64 : 0;
        laneMask[l] = on ? 0xffffffff : 0;
    }
    __m256i wa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state.a.data() + first));
    __m256i wb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state.b.data() + first));
    __m256i wc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state.c.data() + first));
    __m256i wd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state.d.data() + first));
    const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(laneMask));
    const __m256i ones = _mm256_set1_epi32(-1);
#define ADD(x, y) _mm256_add_epi32(x, y)
#define ROL(x, s) _mm256_or_si256(_mm256_slli_epi32(x, s), _mm256_srli_epi32(x, 32 - (s)))
#define F(x, y, z) _mm256_xor_si256(z, _mm256_and_si256(x, _mm256_xor_si256(y, z)))
#define G(x, y, z) _mm256_xor_si256(y, _mm256_and_si256(z, _mm256_xor_si256(x, y)))
#define H(x, y, z) _mm256_xor_si256(_mm256_xor_si256(x, y), z)
#define I(x, y, z) _mm256_xor_si256(y, _mm256_or_si256(x, _mm256_xor_si256(z, ones)))
#define K(i) _mm256_set1_epi32(static_cast<int>(kSine[i]))
    for (std::size_t n = 0; n < blocks; ++n) {
        __m256i m[16];
        for (int l = 0; l < 8; ++l) {
            m[l] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at[l]));
            m[8 + l] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at[l] + 32));
            at[l] += step[l];
        }
        Transpose8(m);
        Transpose8(m + 8);
        __m256i a = wa, b = wb, c = wc, d = wd;
        MD5_STEPS;
        wa = ADD(wa, a);
        wb = ADD(wb, b);
        wc = ADD(wc, c);
        wd = ADD(wd, d);
    }
#undef ADD
#undef ROL
#undef F
#undef G
#undef H
#undef I
#undef K
    _mm256_maskstore_epi32(reinterpret_cast<int*>(state.a.data() + first), keep, wa);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(state.b.data() + first), keep, wb);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(state.c.data() + first), keep, wc);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(state.d.data() + first), keep, wd);
}

// The index vectors of the 16x16 transpose: stage `size` swaps the
// off-diagonal halves of its 2x2 blocks of `size` words, taking row i and
// row i + size (the second operand, indices 16 on) into two new rows.
struct TransposeIndex {
    __m512i keep;  // row i: its own words where the column's bit is clear
    __m512i swap;  // row i + size: its own words where the bit is set
};

__attribute__((target("avx512f"))) inline TransposeIndex IndexFor(int size) {
    alignas(64) std::int32_t low[16];
    alignas(64) std::int32_t high[16];
    for (int j = 0; j < 16; ++j) {
        const bool set = (j & size) != 0;
        low[j] = set ? 16 + (j - size) : j;
        high[j] = set ? 16 + j : j + size;
    }
    return {_mm512_load_si512(low), _mm512_load_si512(high)};
}

__attribute__((target("avx512f"))) void Avx512Blocks(Md5LaneWords& state,
                                                     const unsigned char* const* rows,
                                                     std::uint32_t active, std::size_t blocks) {
    const unsigned char* at[16];
    std::size_t step[16];
    for (int l = 0; l < 16; ++l) {
        const bool on = (active >> l & 1) != 0;
        at[l] = on ? rows[l] : kIdleBlock;
        step[l] = on ? 64 : 0;
    }
    const TransposeIndex index[4] = {IndexFor(1), IndexFor(2), IndexFor(4), IndexFor(8)};
    __m512i wa = _mm512_load_si512(state.a.data());
    __m512i wb = _mm512_load_si512(state.b.data());
    __m512i wc = _mm512_load_si512(state.c.data());
    __m512i wd = _mm512_load_si512(state.d.data());
    // The round functions as truth tables of b (0xf0), c (0xcc), d (0xaa).
#define ADD(x, y) _mm512_add_epi32(x, y)
// The masked form: the plain one leaves the compiler a value it calls
// uninitialised.
#define ROL(x, s) _mm512_mask_rol_epi32(x, 0xffff, x, s)
#define F(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0xca)
#define G(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0xe4)
#define H(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0x96)
#define I(x, y, z) _mm512_ternarylogic_epi32(x, y, z, 0x39)
#define K(i) _mm512_set1_epi32(static_cast<int>(kSine[i]))
    for (std::size_t n = 0; n < blocks; ++n) {
        __m512i m[16];
        for (int l = 0; l < 16; ++l) {
            m[l] = _mm512_loadu_si512(at[l]);
            at[l] += step[l];
        }
        for (int stage = 0; stage < 4; ++stage) {
            const int size = 1 << stage;
            for (int i = 0; i < 16; ++i) {
                if ((i & size) != 0) continue;
                const __m512i x = m[i];
                const __m512i y = m[i + size];
                m[i] = _mm512_permutex2var_epi32(x, index[stage].keep, y);
                m[i + size] = _mm512_permutex2var_epi32(x, index[stage].swap, y);
            }
        }
        __m512i a = wa, b = wb, c = wc, d = wd;
        MD5_STEPS;
        wa = ADD(wa, a);
        wb = ADD(wb, b);
        wc = ADD(wc, c);
        wd = ADD(wd, d);
    }
#undef ADD
#undef ROL
#undef F
#undef G
#undef H
#undef I
#undef K
    const auto keep = static_cast<__mmask16>(active);
    _mm512_mask_store_epi32(state.a.data(), keep, wa);
    _mm512_mask_store_epi32(state.b.data(), keep, wb);
    _mm512_mask_store_epi32(state.c.data(), keep, wc);
    _mm512_mask_store_epi32(state.d.data(), keep, wd);
}

#undef MD5_STEP
#undef MD5_STEPS

}  // namespace

bool Md5KernelSupported(Md5Kernel kernel) {
    switch (kernel) {
        case Md5Kernel::kScalar:
            return true;
        case Md5Kernel::kAvx2:
            return __builtin_cpu_supports("avx2");
        case Md5Kernel::kAvx512:
            return __builtin_cpu_supports("avx512f");
    }
    return false;
}

Md5Kernel BestMd5Kernel() {
    static const Md5Kernel best = [] {
        for (const Md5Kernel kernel : {Md5Kernel::kAvx512, Md5Kernel::kAvx2}) {
            if (Md5KernelSupported(kernel)) return kernel;
        }
        return Md5Kernel::kScalar;
    }();
    return best;
}

void Md5LaneBlocks(Md5Kernel kernel, Md5LaneWords& words, const unsigned char* const* rows,
                   std::uint32_t active, std::size_t blocks) {
    active &= (1u << kMd5MostLanes) - 1;
    if (active == 0 || blocks == 0) return;
    // A lane of a vector runs at well under half the speed of one stream
    // in the scalar registers, and three of those run side by side: below
    // seven streams the vector loses.
    const auto fewLanes = [](std::uint32_t lanes) { return __builtin_popcount(lanes) < 7; };
    const auto scalar = [&](std::uint32_t lanes) { ScalarLanes(words, rows, lanes, blocks); };
    if (kernel == Md5Kernel::kScalar || fewLanes(active)) return scalar(active);
    // Even half full, the wider vector beats AVX2: its round functions
    // and rotations are one instruction each.
    if (kernel == Md5Kernel::kAvx512) return Avx512Blocks(words, rows, active, blocks);
    for (std::size_t first = 0; first < kMd5MostLanes; first += 8) {
        const std::uint32_t half = active >> first & 0xff;
        if (fewLanes(half)) {
            scalar(half << first);
        } else {
            Avx2Blocks(words, first, rows + first, half, blocks);
        }
    }
}

}  // namespace cleavix
