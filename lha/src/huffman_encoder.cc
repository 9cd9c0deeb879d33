#include "huffman_encoder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace cleavix::lha {
namespace {

constexpr int kMaxBits = 16;

// Depth of every leaf of a Huffman tree over leaves sorted by frequency,
// built with the two-queue method (leaves, then merged nodes, both ascending).
void TreeDepths(const std::vector<uint32_t>& weight, std::vector<int>& depth) {
    const size_t n = weight.size();
    std::vector<uint64_t> w(2 * n - 1);
    std::vector<size_t> parent(2 * n - 1, 0);
    for (size_t i = 0; i < n; ++i) w[i] = weight[i];
    size_t leaf = 0, node = n, made = n;
    auto takeSmallest = [&]() {
        if (leaf < n && (node >= made || w[leaf] <= w[node])) return leaf++;
        return node++;
    };
    while (made < 2 * n - 1) {
        size_t a = takeSmallest();
        size_t b = takeSmallest();
        w[made] = w[a] + w[b];
        parent[a] = parent[b] = made;
        ++made;
    }
    std::vector<int> d(2 * n - 1, 0);
    for (size_t i = 2 * n - 1; i-- > 0;)
        if (i != 2 * n - 2) d[i] = d[parent[i]] + 1;
    depth.assign(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

int BuildCodeLengths(const uint32_t* freq, int n, uint8_t* lengths) {
    std::vector<int> used;
    for (int s = 0; s < n; ++s) {
        lengths[s] = 0;
        if (freq[s]) used.push_back(s);
    }
    if (used.size() < 2) return static_cast<int>(used.size());
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] < freq[b]; });
    std::vector<uint32_t> weight;
    for (int s : used) weight.push_back(freq[s]);
    std::vector<int> depth;
    TreeDepths(weight, depth);

    // Count the lengths with every deeper leaf put at 16, then move leaves
    // down one step at a time until the code is exactly complete again.
    std::array<int, kMaxBits + 1> count{};
    for (int d : depth) ++count[std::min(d, kMaxBits)];
    uint64_t kraft = 0;
    for (int len = 1; len <= kMaxBits; ++len)
        kraft += static_cast<uint64_t>(count[len]) << (kMaxBits - len);
    while (kraft > (uint64_t{1} << kMaxBits)) {
        --count[kMaxBits];
        for (int len = kMaxBits - 1; len > 0; --len) {
            if (count[len]) {
                --count[len];
                count[len + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // The least frequent symbols take the longest codes.
    size_t k = 0;
    for (int len = kMaxBits; len >= 1; --len)
        for (int c = 0; c < count[len]; ++c) lengths[used[k++]] = static_cast<uint8_t>(len);
    return static_cast<int>(used.size());
}

void AssignCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    std::array<int, kMaxBits + 2> count{};
    for (int s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;
    std::array<uint32_t, kMaxBits + 2> next{};
    uint32_t code = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        code = (code + static_cast<uint32_t>(count[len - 1])) << 1;
        next[len] = code;
    }
    for (int s = 0; s < n; ++s)
        if (lengths[s]) codes[s] = static_cast<uint16_t>(next[lengths[s]]++);
}

}  // namespace cleavix::lha
