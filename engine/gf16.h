#pragma once
// Arithmetic in GF(2^16) with the generator polynomial 0x1100B, the field
// of the recovery volumes' Reed-Solomon code. A region is a run of 16-bit
// little-endian words; its multiply-and-add is GF-Complete's SIMD code, or
// over the alternate mapping the processor's GFNI where it has them.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gf16_affine.h"

namespace cleavix {

// The code that multiplies regions in the alternate mapping, fastest last.
enum class Gf16Kernel { kLibrary, kAvx2Gfni, kAvx512Gfni };

// Whether this processor can run `kernel`.
bool Gf16KernelSupported(Gf16Kernel kernel);
// The best kernel this processor can run, which the field uses unless told
// otherwise.
Gf16Kernel BestGf16Kernel();

// A constant made ready for the region multiply: a region's multiply by the
// same constant is then spared the constant's set-up.
struct Gf16Factor {
    std::uint16_t value = 0;
    Gf16Affine affine;
};

inline constexpr std::uint32_t kGf16Polynomial = 0x1100B;
// The multiplicative group's order: 2 generates it.
inline constexpr std::uint32_t kGf16Order = 65535;

class Gf16 {
  public:
    // The one field of the process, made on first use; null when the
    // library could not have the memory for its tables.
    static const Gf16* Field();
    ~Gf16();
    Gf16(const Gf16&) = delete;
    Gf16& operator=(const Gf16&) = delete;

    std::uint16_t Multiply(std::uint16_t a, std::uint16_t b) const;
    // 2 raised to `exponent`.
    std::uint16_t PowerOfTwo(std::uint64_t exponent) const {
        return exp_[static_cast<std::size_t>(exponent % kGf16Order)];
    }
    // dest[i] ^= factor * src[i] for each word. Both regions hold `bytes`,
    // an even count, and start at the same offset from a 16-byte boundary.
    void MultiplyAdd(const void* src, void* dest, std::uint16_t factor, std::size_t bytes) const;
    // The same over regions in the library's faster alternate mapping
    // (ToSplitWords): `bytes` a multiple of kGf16SplitChunk, both regions
    // on a 16-byte boundary.
    void MultiplyAddSplit(const void* src, void* dest, std::uint16_t factor,
                          std::size_t bytes) const;
    Gf16Factor Prepare(std::uint16_t factor) const;
    void MultiplyAddSplit(const void* src, void* dest, const Gf16Factor& factor,
                          std::size_t bytes) const;

    // The kernel of MultiplyAddSplit, for the whole process; false, and no
    // change, where the processor cannot run it. Benchmarks and tests
    // choose the fallback so.
    bool UseKernel(Gf16Kernel kernel) const;
    Gf16Kernel kernel() const { return kernel_.load(std::memory_order_relaxed); }

  private:
    Gf16();
    // Sets up the library's two views of the field; false when it refuses.
    bool Init();
    struct Impl;
    void Region(const void* src, void* dest, std::uint16_t factor, std::size_t bytes,
                bool split) const;
    std::unique_ptr<Impl> impl_;
    std::vector<std::uint16_t> exp_;  // exp_[n] = 2^n, for n < kGf16Order
    mutable std::atomic<Gf16Kernel> kernel_;
};

// The alternate mapping keeps each 32 bytes of words as the 16 words' high
// bytes, then their low bytes, which spares the arithmetic the unpacking.
// Both ways run over whole chunks; `in` and `out` may be the same.
inline constexpr std::size_t kGf16SplitChunk = 32;
void ToSplitWords(const char* in, char* out, std::size_t bytes);
void FromSplitWords(const char* in, char* out, std::size_t bytes);

// The exponents n of the input constants 2^n that the volumes' format
// gives its first `count` input blocks, in order: the integers from 1 up
// that share no factor with 65535 (3, 5, 17 and 257), so that every
// constant generates the whole group.
std::vector<std::uint32_t> InputConstantExponents(std::size_t count);

}  // namespace cleavix
