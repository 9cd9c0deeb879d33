// Huffman code lengths from symbol frequencies, limited to 16 bits, and the
// canonical codes for those lengths.
#pragma once

#include <cstdint>

namespace cleavix::lha {

// Fills lengths[0..n) (0 for unused symbols) and returns the number of used
// symbols. With one used symbol its length is left 0: the caller sends the
// one-symbol form instead of a tree.
int BuildCodeLengths(const uint32_t* freq, int n, uint8_t* lengths);

// Canonical codes, shorter codes first and symbols in order within a length.
void AssignCodes(const uint8_t* lengths, int n, uint16_t* codes);

}  // namespace cleavix::lha
