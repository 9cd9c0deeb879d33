#include "match_finder.h"

#include <cstring>

#include "lzh_constants.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "match lengths use byte order");

namespace cleavix::lha {
namespace {
uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
}  // namespace

MatchFinder::MatchFinder(int dictBits, const MatchParams& params)
    : params_(params),
      // One short of the window: every reader decodes that distance, and it
      // never needs the decoder's initial fill.
      maxDistance_((int32_t{1} << dictBits) - 1),
      windowMask_((uint32_t{1} << dictBits) - 1),
      head_(size_t{1} << kHashBits, kNone),
      prev_(size_t{1} << dictBits, kNone) {}

int MatchFinder::Longest(const uint8_t* buf, int32_t pos, int avail, int better,
                         int32_t* distance) const {
    int maxLen = avail < lzh::kMaxMatch ? avail : lzh::kMaxMatch;
    if (maxLen < lzh::kMinMatch) return 0;
    int nice = params_.niceLength < maxLen ? params_.niceLength : maxLen;
    int chain = params_.maxChain;
    if (better >= params_.goodLength) chain >>= 2;
    int best = better < lzh::kMinMatch - 1 ? lzh::kMinMatch - 1 : better;
    if (best >= maxLen) return 0;
    int found = 0;
    const uint8_t* scan = buf + pos;
    const int32_t limit = pos - maxDistance_;
    // A candidate is looked at only when the two bytes that end a longer
    // match and the two that start it agree: one compare of each pair
    // instead of three byte tests, most candidates failing the first.
    uint16_t scanEnd = Load16(scan + best - 1);
    const uint16_t scanStart = Load16(scan);
    int32_t cand = prev_[static_cast<uint32_t>(pos) & windowMask_];
    while (cand >= limit && cand < pos && chain-- > 0) {
        const uint8_t* m = buf + cand;
        const int32_t next = prev_[static_cast<uint32_t>(cand) & windowMask_];
        if (Load16(m + best - 1) == scanEnd && Load16(m) == scanStart) {
            int len = 2;
            while (len < maxLen) {
                uint64_t a, b;
                std::memcpy(&a, scan + len, 8);
                std::memcpy(&b, m + len, 8);
                uint64_t x = a ^ b;
                if (x) {
                    len += __builtin_ctzll(x) >> 3;
                    break;
                }
                len += 8;
            }
            if (len > maxLen) len = maxLen;
            if (len > best) {
                best = len;
                found = len;
                *distance = pos - cand;
                if (len >= nice) break;
                scanEnd = Load16(scan + best - 1);
            }
        }
        cand = next;
    }
    return found;
}

void MatchFinder::Rebase(int32_t delta) {
    auto shift = [&](std::vector<int32_t>& v) {
        for (int32_t& p : v) p = p < delta ? kNone : p - delta;
    };
    shift(head_);
    shift(prev_);
}

}  // namespace cleavix::lha
