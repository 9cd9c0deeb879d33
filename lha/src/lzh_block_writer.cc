#include "lzh_block_writer.h"

#include <algorithm>

#include "huffman_encoder.h"

namespace cleavix::lha {

using namespace lzh;

LzhBlockWriter::LzhBlockWriter(BitWriter& bits, int positionCodes, int positionBits)
    : bits_(bits),
      positionCodes_(positionCodes),
      positionBits_(positionBits),
      charFreq_(kCharCodes, 0),
      positionFreq_(kMaxPositionCodes, 0) {
    codes_.reserve(kBlockCodes);
    positions_.reserve(kBlockCodes);
}

// 0..6 in three bits; 7 and up as 111, then one 1 bit per step above 7, then 0.
void LzhBlockWriter::WriteLength(int len) {
    if (len < 7) {
        bits_.Put(3, static_cast<uint32_t>(len));
        return;
    }
    int ones = len - 7;
    bits_.Put(3, 7);
    bits_.Put(ones + 1, ((1u << ones) - 1) << 1);
}

void LzhBlockWriter::WriteLengths(const uint8_t* lengths, int n, int countBits, int skipAfter) {
    while (n > 0 && lengths[n - 1] == 0) --n;
    bits_.Put(countBits, static_cast<uint32_t>(n));
    for (int i = 0; i < n;) {
        WriteLength(lengths[i++]);
        if (i == skipAfter) {
            int zeros = 0;
            while (zeros < 3 && i + zeros < n && lengths[i + zeros] == 0) ++zeros;
            bits_.Put(2, static_cast<uint32_t>(zeros));
            i += zeros;
        }
    }
}

namespace {

// Runs of zero lengths in the character tree: 1-2 as symbol 0 each, 3-18 as
// symbol 1 + 4 bits, 19 as symbol 0 then symbol 1 with 15, 20+ as symbol 2 + 9 bits.
template <class Emit>
void ForEachCharLengthSymbol(const uint8_t* lengths, int n, Emit emit) {
    for (int i = 0; i < n;) {
        if (lengths[i] != 0) {
            emit(lengths[i] + 2, 0, 0);
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < n && lengths[i + run] == 0) ++run;
        i += run;
        if (run <= 2) {
            for (int k = 0; k < run; ++k) emit(0, 0, 0);
        } else if (run <= 18) {
            emit(1, 4, run - 3);
        } else if (run == 19) {
            emit(0, 0, 0);
            emit(1, 4, 15);
        } else {
            emit(2, 9, run - 20);
        }
    }
}

}  // namespace

void LzhBlockWriter::WritePretreeAndChars(const uint8_t* charLen, int charUsed) {
    if (charUsed == 1) {
        int only = static_cast<int>(std::max_element(charFreq_.begin(), charFreq_.end()) -
                                    charFreq_.begin());
        bits_.Put(kPreCountBits, 0);
        bits_.Put(kPreCountBits, 0);
        bits_.Put(kCharCountBits, 0);
        bits_.Put(kCharCountBits, static_cast<uint32_t>(only));
        return;
    }
    int n = kCharCodes;
    while (n > 0 && charLen[n - 1] == 0) --n;
    uint32_t preFreq[kPreCodes] = {};
    ForEachCharLengthSymbol(charLen, n, [&](int s, int, int) { ++preFreq[s]; });
    uint8_t preLen[kPreCodes];
    uint16_t preCode[kPreCodes] = {};
    if (BuildCodeLengths(preFreq, kPreCodes, preLen) == 1) {
        int only = static_cast<int>(std::max_element(preFreq, preFreq + kPreCodes) - preFreq);
        bits_.Put(kPreCountBits, 0);
        bits_.Put(kPreCountBits, static_cast<uint32_t>(only));
    } else {
        AssignCodes(preLen, kPreCodes, preCode);
        WriteLengths(preLen, kPreCodes, kPreCountBits, 3);
    }
    bits_.Put(kCharCountBits, static_cast<uint32_t>(n));
    ForEachCharLengthSymbol(charLen, n, [&](int s, int extraBits, int extra) {
        bits_.Put(preLen[s], preCode[s]);
        if (extraBits) bits_.Put(extraBits, static_cast<uint32_t>(extra));
    });
}

void LzhBlockWriter::Flush() {
    if (codes_.empty()) return;
    uint8_t charLen[kCharCodes];
    uint16_t charCode[kCharCodes] = {};
    int charUsed = BuildCodeLengths(charFreq_.data(), kCharCodes, charLen);
    AssignCodes(charLen, kCharCodes, charCode);
    uint8_t posLen[kMaxPositionCodes];
    uint16_t posCode[kMaxPositionCodes] = {};
    int posUsed = BuildCodeLengths(positionFreq_.data(), positionCodes_, posLen);
    AssignCodes(posLen, positionCodes_, posCode);

    bits_.Put(16, static_cast<uint32_t>(codes_.size()));
    WritePretreeAndChars(charLen, charUsed);
    if (posUsed <= 1) {
        int only = static_cast<int>(
            std::max_element(positionFreq_.begin(), positionFreq_.begin() + positionCodes_) -
            positionFreq_.begin());
        bits_.Put(positionBits_, 0);
        bits_.Put(positionBits_, posUsed ? static_cast<uint32_t>(only) : 0);
    } else {
        WriteLengths(posLen, positionCodes_, positionBits_, -1);
    }

    size_t m = 0;
    for (uint16_t c : codes_) {
        bits_.Put(charLen[c], charCode[c]);
        if (c < kLiteralCodes) continue;
        uint32_t p = positions_[m++];
        int s = PositionSymbol(p);
        bits_.Put(posLen[s], posCode[s]);
        if (s > 1) bits_.Put(s - 1, p & ((1u << (s - 1)) - 1));
    }
    codes_.clear();
    positions_.clear();
    std::fill(charFreq_.begin(), charFreq_.end(), 0);
    std::fill(positionFreq_.begin(), positionFreq_.end(), 0);
}

}  // namespace cleavix::lha
