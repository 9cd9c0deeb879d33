#include "huffman_decoder.h"

#include <algorithm>

namespace cleavix::lha {

HuffmanDecoder::HuffmanDecoder(int maxSymbols, int tableBits)
    : tableBits_(tableBits), table_(size_t{1} << tableBits), sorted_(maxSymbols) {}

int HuffmanDecoder::Build(const uint8_t* lengths, int n) {
    single_ = -1;
    count_.fill(0);
    for (int s = 0; s < n; ++s) {
        if (lengths[s] > kMaxCodeBits) return 1;
        ++count_[lengths[s]];
    }
    count_[0] = 0;
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        left = (left << 1) - count_[len];
        if (left < 0) return 1;
    }
    std::array<uint16_t, kMaxCodeBits + 2> offset{};
    for (int len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + count_[len];
    for (int s = 0; s < n; ++s)
        if (lengths[s]) sorted_[offset[lengths[s]]++] = static_cast<uint16_t>(s);

    std::fill(table_.begin(), table_.end(), 0);
    uint32_t code = 0;
    int index = 0;
    for (int len = 1; len <= tableBits_; ++len) {
        for (int k = 0; k < count_[len]; ++k, ++index, ++code) {
            uint32_t first = code << (tableBits_ - len);
            uint32_t span = 1u << (tableBits_ - len);
            uint32_t entry = sorted_[index] | static_cast<uint32_t>(len) << 16;
            std::fill(table_.begin() + first, table_.begin() + first + span, entry);
        }
        code <<= 1;
    }
    return 0;
}

int HuffmanDecoder::DecodeLong(uint32_t bits, int* length) const {
    int code = 0;
    int first = 0;
    int index = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        code |= static_cast<int>((bits >> (kMaxCodeBits - len)) & 1);
        int count = count_[len];
        if (code - first < count) {
            *length = len;
            return sorted_[index + code - first];
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

}  // namespace cleavix::lha
