// The algebra of a rebuild, apart from any file: inverses, the choice of
// independent volumes, and factors that give back the lost words.

#include "engine/rebuild_solver.h"

#include <gtest/gtest.h>

#include "engine/gf16.h"

namespace cleavix {
namespace {

class RebuildSolverTest : public ::testing::Test {
  public:
    void SetUp() override {
        field = Gf16::Field();
        ASSERT_NE(field, nullptr);
    }
    const Gf16* field = nullptr;
};

TEST_F(RebuildSolverTest, InversesMultiplyToOne) {
    for (const std::uint16_t a : {1, 2, 3, 0x100b, 0x8000, 0xffff})
        EXPECT_EQ(field->Multiply(a, Gf16Inverse(*field, a)), 1) << a;
}

// Exponent 0 makes every constant 1: two such volumes are one equation,
// so the second is passed over for the next.
TEST_F(RebuildSolverTest, AVolumeTheOthersSpanIsPassedOver) {
    EXPECT_FALSE(SolveRebuild(*field, {1, 2}, {}, {0, 0}).solvable);
    const RebuildFactors factors = SolveRebuild(*field, {1, 2}, {}, {0, 0, 1});
    ASSERT_TRUE(factors.solvable);
    EXPECT_EQ(factors.volumes, (std::vector<std::size_t>{0, 2}));
}

// One word per file: the volumes' words made from the files, two files
// lost, then the factors applied to what is left give the lost words back.
TEST_F(RebuildSolverTest, FactorsGiveBackTheLostWords) {
    const std::vector<std::uint32_t> constants = InputConstantExponents(5);
    const std::vector<std::uint16_t> words = {0x1234, 0xbeef, 0x0001, 0xffff, 0x7a7a};
    const std::vector<std::uint32_t> exponents = {0, 1, 2, 3};
    std::vector<std::uint16_t> volumes;
    for (const std::uint32_t e : exponents) {
        std::uint16_t sum = 0;
        for (std::size_t k = 0; k < words.size(); ++k)
            sum ^= field->Multiply(field->PowerOfTwo(std::uint64_t{constants[k]} * e), words[k]);
        volumes.push_back(sum);
    }
    const std::vector<std::size_t> lost = {1, 4};
    const std::vector<std::size_t> intact = {0, 2, 3};
    std::vector<std::uint32_t> lostConstants, intactConstants;
    for (const std::size_t k : lost) lostConstants.push_back(constants[k]);
    for (const std::size_t k : intact) intactConstants.push_back(constants[k]);
    // The first two volumes taken away: the last two do the work.
    const std::vector<std::uint32_t> atHand = {2, 3};
    const RebuildFactors f = SolveRebuild(*field, lostConstants, intactConstants, atHand);
    ASSERT_TRUE(f.solvable);
    for (std::size_t j = 0; j < lost.size(); ++j) {
        std::uint16_t word = 0;
        for (std::size_t i = 0; i < f.volumes.size(); ++i)
            word ^= field->Multiply(f.volume[j][i], volumes[2 + f.volumes[i]]);
        for (std::size_t k = 0; k < intact.size(); ++k)
            word ^= field->Multiply(f.intact[j][k], words[intact[k]]);
        EXPECT_EQ(word, words[lost[j]]) << "file " << lost[j];
    }
}

}  // namespace
}  // namespace cleavix
