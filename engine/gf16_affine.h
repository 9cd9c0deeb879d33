#pragma once
// The region multiply-add of GF(2^16) as 8-bit affine maps over GF(2), for
// processors with GFNI. Multiplying by a constant is linear in the word's
// 16 bits, so it splits into four 8x8 bit matrices taking the low and high
// input bytes to the low and high output bytes; one instruction applies a
// matrix to every byte of a vector. The regions are in the alternate
// mapping (gf16.h: each 32 bytes the 16 high bytes, then the 16 low), which
// keeps the high and low bytes in separate 128-bit lanes already.

#include <cstddef>
#include <cstdint>

namespace cleavix {

class Gf16;

// The four matrices of one constant, each as gf2p8affineqb takes it: byte
// 7 - i holds the input bits that make output bit i.
struct Gf16Affine {
    std::uint64_t lowToLow = 0;
    std::uint64_t lowToHigh = 0;
    std::uint64_t highToLow = 0;
    std::uint64_t highToHigh = 0;
};

Gf16Affine Gf16AffineOf(const Gf16& field, std::uint16_t factor);

// dest ^= factor * src over `bytes`, a multiple of 32, in the alternate
// mapping; call only where the processor has the instructions named.
void MultiplyAddSplitAvx512Gfni(const char* src, char* dest, const Gf16Affine& factor,
                                std::size_t bytes);
void MultiplyAddSplitAvx2Gfni(const char* src, char* dest, const Gf16Affine& factor,
                              std::size_t bytes);

}  // namespace cleavix
