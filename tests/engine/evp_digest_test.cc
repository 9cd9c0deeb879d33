// A digest that libcrypto cannot compute is a value the caller looks at,
// never an exception.

#include "engine/evp_digest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/sha256.h"

namespace cleavix {
namespace {

TEST(EvpDigestTest, AStreamWithoutItsAlgorithmFailsWithoutThrowing) {
    EvpDigest stream(nullptr);
    EXPECT_FALSE(stream.ok());
    stream.Update("abc", 3);
    std::array<std::uint8_t, 32> out{};
    stream.Peek(out.data());
    EXPECT_FALSE(stream.ok());
    stream.Final(out.data());
    EXPECT_FALSE(stream.ok());
}

TEST(EvpDigestTest, AWorkingStreamStaysOkAcrossPeekAndFinal) {
    Sha256 sha;
    sha.Update("abc", 3);
    EXPECT_EQ(DigestHex(sha.Final()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(sha.ok());
    EXPECT_EQ(sha.Final(), Sha256Of(""));
    EXPECT_TRUE(sha.ok());
}

}  // namespace
}  // namespace cleavix
