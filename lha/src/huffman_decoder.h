// Canonical Huffman decoding for the LZH trees: one lookup table for codes up
// to tableBits long, and a walk over the code-length counts for the rare
// longer ones.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bit_reader.h"

namespace cleavix::lha {

constexpr int kMaxCodeBits = 16;

class HuffmanDecoder {
  public:
    HuffmanDecoder(int maxSymbols, int tableBits);

    // Builds the code from lengths[0..n). Returns 1 when the lengths
    // over-subscribe the code; an incomplete code is accepted and fails only
    // when an unused code turns up.
    int Build(const uint8_t* lengths, int n);
    // Every lookup gives `symbol` and reads no bits.
    void SetSingle(int symbol) { single_ = symbol; }

    // The next symbol, or -1 for a code that the table does not hold;
    // from a BitReader or LocalBits.
    template <typename Bits>
    int Decode(Bits& in) {
        if (single_ >= 0) return single_;
        uint32_t e = table_[in.Peek(tableBits_)];
        if (e >> 16) {
            in.Drop(static_cast<int>(e >> 16));
            return static_cast<int>(e & 0xFFFF);
        }
        int length = 0;
        const int symbol = DecodeLong(in.Peek(kMaxCodeBits), &length);
        if (symbol >= 0) in.Drop(length);
        return symbol;
    }

  private:
    // A code longer than the table's, from the next kMaxCodeBits bits:
    // its symbol and *length, or -1.
    int DecodeLong(uint32_t bits, int* length) const;

    int tableBits_;
    int single_ = -1;
    std::vector<uint32_t> table_;  // symbol | length << 16; length 0: look further
    std::array<uint16_t, kMaxCodeBits + 1> count_{};
    std::vector<uint16_t> sorted_;  // symbols ordered by code
};

}  // namespace cleavix::lha
