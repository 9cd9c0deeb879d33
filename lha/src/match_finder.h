// Hash-chain match finder over a flat buffer: the window of history followed
// by new bytes. Positions are buffer offsets; when the caller slides the
// buffer down it calls Rebase so the chains keep pointing at the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace cleavix::lha {

struct MatchParams {
    int maxChain;    // candidates tried per position
    int goodLength;  // try a quarter of the chain once a match this long is in hand
    int niceLength;  // stop searching at a match this long
    int lazyLength;  // take a match this long without looking one byte further
};

class MatchFinder {
  public:
    MatchFinder(int dictBits, const MatchParams& params);

    // Records the three bytes at buf[pos] (they must exist).
    void Insert(const uint8_t* buf, int32_t pos) {
        uint32_t h = Hash(buf + pos);
        prev_[static_cast<uint32_t>(pos) & windowMask_] = head_[h];
        head_[h] = pos;
    }
    // Longest match for buf[pos..pos+avail) longer than `better`, at most
    // maxDistance back. Insert(pos) must already have been called. Returns the
    // length (0 if none) and sets *distance.
    int Longest(const uint8_t* buf, int32_t pos, int avail, int better, int32_t* distance) const;
    void Rebase(int32_t delta);

    const MatchParams& params() const { return params_; }

  private:
    static constexpr int kHashBits = 16;
    static constexpr int32_t kNone = INT32_MIN / 2;

    static uint32_t Hash(const uint8_t* p) {
        uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    MatchParams params_;
    int32_t maxDistance_;
    uint32_t windowMask_;
    std::vector<int32_t> head_;
    std::vector<int32_t> prev_;
};

}  // namespace cleavix::lha
