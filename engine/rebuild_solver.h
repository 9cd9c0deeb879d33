#pragma once
// The linear algebra of a rebuild. Volume v's slice is the sum over the
// set's files k of c_k^e_v times file k (padded with zeros to the slice
// size), over GF(2^16), with c_k = 2^n_k the file's input constant. With
// m files lost, m volumes whose rows of the matrix c_j^e_v (j the lost
// files) are independent give the lost files as sums of those volumes'
// slices and of the intact files, each times a factor worked out here.

#include <cstdint>
#include <vector>

namespace cleavix {

class Gf16;

struct RebuildFactors {
    // False when no m of the volumes given have independent rows.
    bool solvable = false;
    // The volumes used, by their place among those given, in ascending
    // order, m of them.
    std::vector<std::size_t> volumes;
    // lost file j = sum_i volume[j][i] * slice of volumes[i]
    //             + sum_k intact[j][k] * intact file k
    std::vector<std::vector<std::uint16_t>> volume;
    std::vector<std::vector<std::uint16_t>> intact;
};

// `lost` and `intact` hold the exponents n of the files' constants,
// `volumeExponents` the exponents e of the volumes at hand, in the order
// they are preferred.
RebuildFactors SolveRebuild(const Gf16& field, const std::vector<std::uint32_t>& lost,
                            const std::vector<std::uint32_t>& intact,
                            const std::vector<std::uint32_t>& volumeExponents);

// a^-1 in the field; a must not be 0.
std::uint16_t Gf16Inverse(const Gf16& field, std::uint16_t a);

}  // namespace cleavix
