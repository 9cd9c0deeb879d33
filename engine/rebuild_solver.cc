#include "rebuild_solver.h"

#include <utility>

#include "gf16.h"

namespace cleavix {
namespace {

using Row = std::vector<std::uint16_t>;

// c^e for c = 2^n: 2^(n * e), the exponent reduced first so that the
// product cannot overflow.
std::uint16_t ConstantPower(const Gf16& field, std::uint32_t n, std::uint32_t e) {
    return field.PowerOfTwo(std::uint64_t{n} * (e % kGf16Order));
}

// row ^= factor * other, in the field, where addition is exclusive or.
void AddTimes(const Gf16& field, Row& row, const Row& other, std::uint16_t factor) {
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint16_t>(row[i] ^ field.Multiply(factor, other[i]));
}

}  // namespace

std::uint16_t Gf16Inverse(const Gf16& field, std::uint16_t a) {
    // a^(order - 1) = 1, so a^(order - 2) is its inverse.
    std::uint16_t result = 1;
    std::uint16_t power = a;
    for (std::uint32_t e = kGf16Order - 1; e > 0; e >>= 1) {
        if (e & 1) result = field.Multiply(result, power);
        power = field.Multiply(power, power);
    }
    return result;
}

RebuildFactors SolveRebuild(const Gf16& field, const std::vector<std::uint32_t>& lost,
                            const std::vector<std::uint32_t>& intact,
                            const std::vector<std::uint32_t>& volumeExponents) {
    RebuildFactors factors;
    const std::size_t m = lost.size();
    // Each volume's row is kept unless the rows kept so far span it; the
    // reduced copies (`basis`, each with its pivot) tell.
    std::vector<std::pair<Row, std::size_t>> basis;
    for (std::size_t v = 0; v < volumeExponents.size() && factors.volumes.size() < m; ++v) {
        Row row(m);
        for (std::size_t j = 0; j < m; ++j)
            row[j] = ConstantPower(field, lost[j], volumeExponents[v]);
        for (const auto& [reduced, pivot] : basis) {
            if (row[pivot] != 0)
                AddTimes(field, row, reduced,
                         field.Multiply(row[pivot], Gf16Inverse(field, reduced[pivot])));
        }
        std::size_t pivot = 0;
        while (pivot < m && row[pivot] == 0) ++pivot;
        if (pivot == m) continue;
        basis.emplace_back(std::move(row), pivot);
        factors.volumes.push_back(v);
    }
    if (factors.volumes.size() < m) return factors;

    // Gauss-Jordan on [A | I], A's rows the chosen volumes'.
    std::vector<Row> a(m, Row(2 * m));
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < m; ++j)
            a[i][j] = ConstantPower(field, lost[j], volumeExponents[factors.volumes[i]]);
        a[i][m + i] = 1;
    }
    for (std::size_t col = 0; col < m; ++col) {
        std::size_t pick = col;
        while (pick < m && a[pick][col] == 0) ++pick;
        if (pick == m) return factors;  // cannot be, the rows are independent
        std::swap(a[col], a[pick]);
        const std::uint16_t scale = Gf16Inverse(field, a[col][col]);
        for (std::uint16_t& x : a[col]) x = field.Multiply(x, scale);
        for (std::size_t r = 0; r < m; ++r) {
            if (r != col && a[r][col] != 0) AddTimes(field, a[r], a[col], a[r][col]);
        }
    }
    // lost = A^-1 (slices - intact's share), the share of intact file k in
    // volume i being c_k^e_i times the file.
    factors.volume.assign(m, Row(m));
    factors.intact.assign(m, Row(intact.size()));
    for (std::size_t j = 0; j < m; ++j) {
        for (std::size_t i = 0; i < m; ++i) factors.volume[j][i] = a[j][m + i];
        for (std::size_t k = 0; k < intact.size(); ++k) {
            std::uint16_t sum = 0;
            for (std::size_t i = 0; i < m; ++i) {
                const std::uint16_t share =
                    ConstantPower(field, intact[k], volumeExponents[factors.volumes[i]]);
                sum = static_cast<std::uint16_t>(sum ^ field.Multiply(a[j][m + i], share));
            }
            factors.intact[j][k] = sum;
        }
    }
    factors.solvable = true;
    return factors;
}

}  // namespace cleavix
