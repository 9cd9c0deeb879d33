// The head of an age stream: the known answers of age's own test vectors,
// the head this library writes, and every way a hostile head is refused.

#include "age/head.h"

#include <gtest/gtest.h>

#include <string>

#include "base64.h"
#include "seeded_head.h"
#include "tests/age/age_bytes.h"

namespace cleavix::age {
namespace {

// Stands for the payload nonce, which the MAC does not cover.
const std::string kNonce(kPayloadNonceSize, '\x5a');

std::string Head(const std::string& lines) {
    return "age-encryption.org/v1\n" + lines + kNonce;
}

// The scrypt vectors of age's test kit: file key "YELLOW SUBMARINE",
// passphrase "password" unless said, work factor 10.
struct KnownHead {
    const char* name;
    std::string text;
    const char* passphrase;
    HeadStatus expected;
};

const KnownHead kKnownHeads[] = {
    {"scrypt",
     Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 10\n"
          "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n"
          "--- IOXiQYStkoT1mvZW2tFOqZdhRVvj58egABx/sWfZQbc\n"),
     "password", HeadStatus::kOk},
    {"scrypt_no_match",
     Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 10\n"
          "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n"
          "--- IOXiQYStkoT1mvZW2tFOqZdhRVvj58egABx/sWfZQbc\n"),
     "wrong", HeadStatus::kWrongPassphrase},
    {"scrypt_work_factor_wrong",
     Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 10\n"
          "1hqlaoCUpkgzYI+oTS0p1Nxm9u3Fjib8REjrwp40mRE\n"
          "--- i9lHiMJydkXC7XcQk/j7lrJGmCfzI/L2cfJqGy6jT8I\n"),
     "password", HeadStatus::kWrongPassphrase},
    {"scrypt_uppercase",
     Head("-> Scrypt rF0/NwblUHHTpgQgRpe5CQ 10\n"
          "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n"
          "--- In/TcKP5wDKP14sufF74poPZcpaLVECmfDt0G+yMIs4\n"),
     "password", HeadStatus::kNotPassphrase},
    {"scrypt_work_factor_23",
     Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 23\n"
          "qW9eVsT0NVb/Vswtw8kPIxUnaYmm9Px1dYmq2+4+qZA\n"
          "--- 38TpQMxQRRNMfmYYpBX6DDrPx4/QY5UmJnhPyVoX/cw\n"),
     "password", HeadStatus::kWorkFactorTooHigh},
    {"scrypt_work_factor_leading_plus",
     Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ +10\n"
          "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n"
          "--- asCGzSHSu5DwU7Y5j+nSrTohKoFNji9uK/3IksXnC4k\n"),
     "password", HeadStatus::kMalformed},
    {"scrypt_work_factor_zero",
     Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 0\n"
          "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n"
          "--- a+ZwnySFgU+1ZDOps5Ba45mz9PC/mrkOlb068FfXMS8\n"),
     "password", HeadStatus::kMalformed},
    {"scrypt_not_canonical_salt",
     Head("-> scrypt rF0/NwblUHHTpgQgRpe5CR 10\n"
          "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n"
          "--- ICTA8viD2DrPbktjxaSm4Pvgd3DKGiJSL/vdStr9MYs\n"),
     "password", HeadStatus::kMalformed},
    {"scrypt_double",
     Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 10\n"
          "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n"
          "-> scrypt GzXG5ofdANo6w3msn3QsIQ 10\n"
          "OveITuwxakv7k2oLnioNYF4Bhgz9KZ36pb098wDoAv8\n"
          "--- a5d+4Ay1evJhoDskIzuTZV9bBgKk4573VZNfuoWJDPE\n"),
     "password", HeadStatus::kMalformed},
    {"scrypt_and_x25519",
     Head("-> X25519 TEiF0ypqr+bpvcqXNyCVJpL7OuwPdVwPL7KQEbFDOCc\n"
          "hjabGXwSLQ9c3S6Lw2i+S2Tu2fiwQHHslbBN6B41FLE\n"
          "-> scrypt 7s9ix86RtDMnTmjU8vkTTA 10\n"
          "0U4Pbxsl9pr9g4nHjPgkvtYkNrGiYJ43x1vbM5X5mhg\n"
          "--- f2AoyFXU2R5Cn7s38vH1pFkuKqzPh3ibwwHc/7y6RRU\n"),
     "password", HeadStatus::kMalformed},
};

TEST(HeadTest, AgesOwnVectorsGiveTheirAnswers) {
    for (const KnownHead& known : kKnownHeads) {
        const OpenedHead opened = OpenHead(AsBytes(known.text), known.passphrase);
        EXPECT_EQ(opened.status, known.expected) << known.name;
        if (known.expected == HeadStatus::kOk) {
            EXPECT_EQ(opened.size, known.text.size()) << known.name;
            EXPECT_EQ(opened.workFactor, 10) << known.name;
        }
    }
}

HeadSeeds VectorSeeds() {
    HeadSeeds seeds;
    const std::string fileKey = "YELLOW SUBMARINE";
    std::copy(fileKey.begin(), fileKey.end(), seeds.fileKey.begin());
    const std::vector<std::uint8_t> salt = *DecodeBase64("rF0/NwblUHHTpgQgRpe5CQ");
    std::copy(salt.begin(), salt.end(), seeds.salt.begin());
    std::copy(kNonce.begin(), kNonce.end(), seeds.nonce.begin());
    return seeds;
}

TEST(HeadTest, WritesAgesVectorByteForByteFromItsSeeds) {
    const std::optional<SealedHead> head = MakeSeededHead("password", 10, VectorSeeds());
    ASSERT_TRUE(head);
    EXPECT_EQ(AsText(head->bytes), kKnownHeads[0].text);
    const OpenedHead opened = OpenHead(head->bytes, "password");
    ASSERT_EQ(opened.status, HeadStatus::kOk);
    EXPECT_EQ(opened.key.bytes(), head->key.bytes());
}

TEST(HeadTest, AFreshHeadOpensWithItsPassphraseAlone) {
    const std::optional<SealedHead> head = MakeHead("correct horse", 10);
    ASSERT_TRUE(head);
    std::string stream = AsText(head->bytes) + "payload follows";
    const OpenedHead opened = OpenHead(AsBytes(stream), "correct horse");
    ASSERT_EQ(opened.status, HeadStatus::kOk);
    EXPECT_EQ(opened.size, head->bytes.size());
    EXPECT_EQ(opened.workFactor, 10);
    EXPECT_EQ(opened.key.bytes(), head->key.bytes());
    EXPECT_EQ(OpenHead(AsBytes(stream), "correct horse ").status, HeadStatus::kWrongPassphrase);

    // Salt, file key and nonce are new each time.
    const std::optional<SealedHead> again = MakeHead("correct horse", 10);
    ASSERT_TRUE(again);
    EXPECT_NE(again->bytes, head->bytes);
    EXPECT_NE(again->key.bytes(), head->key.bytes());
}

// The stream's size is promised before scrypt runs: the promised head must
// be the written one, across the work factor's change from one digit to two.
TEST(HeadTest, TheHeadSizeIsKnownWithoutMakingOne) {
    for (int workFactor = 1; workFactor <= 12; ++workFactor) {
        const std::optional<SealedHead> head = MakeHead("pass", workFactor);
        ASSERT_TRUE(head) << workFactor;
        EXPECT_EQ(PassphraseHeadSize(workFactor), head->bytes.size()) << workFactor;
    }
    EXPECT_EQ(PassphraseHeadSize(10), PassphraseHeadSize(9) + 1);
    EXPECT_EQ(PassphraseHeadSize(kMaxWorkFactor), PassphraseHeadSize(10));
}

TEST(HeadTest, WritesOnlyWhatItWouldRead) {
    EXPECT_FALSE(MakeHead("", 10));
    EXPECT_FALSE(MakeHead("pass", kMinWorkFactor - 1));
    EXPECT_FALSE(MakeHead("pass", kMaxWorkFactor + 1));
}

TEST(HeadTest, AHeadCutAnywhereIsTruncated) {
    const std::string whole = kKnownHeads[0].text;
    for (std::size_t size = 0; size < whole.size(); ++size) {
        EXPECT_EQ(OpenHead(AsBytes(whole.substr(0, size)), "password").status,
                  HeadStatus::kTruncated)
            << size;
    }
}

TEST(HeadTest, AnAlteredMacIsTold) {
    const std::optional<SealedHead> head = MakeSeededHead("password", 10, VectorSeeds());
    ASSERT_TRUE(head);
    std::string text = AsText(head->bytes);
    const std::size_t macAt = text.find("--- ") + 4;
    const std::size_t macEnd = text.find('\n', macAt);
    std::vector<std::uint8_t> mac = *DecodeBase64(text.substr(macAt, macEnd - macAt));
    mac[7] ^= 0x01;
    text.replace(macAt, macEnd - macAt, EncodeBase64(mac));
    EXPECT_EQ(OpenHead(AsBytes(text), "password").status, HeadStatus::kMacMismatch);
}

TEST(HeadTest, TheWorkFactorLimitComesBeforeScrypt) {
    // A header that would open at 12 is refused by a reader allowing 10,
    // whatever the passphrase: scrypt never ran.
    const std::optional<SealedHead> head = MakeSeededHead("password", 12, VectorSeeds());
    ASSERT_TRUE(head);
    for (const char* passphrase : {"password", "wrong"}) {
        const OpenedHead opened = OpenHead(head->bytes, passphrase, 10);
        EXPECT_EQ(opened.status, HeadStatus::kWorkFactorTooHigh) << passphrase;
        EXPECT_EQ(opened.workFactor, 12);
    }
    // Past any limit, however it is spelled: 4 TiB of memory at 32, and a
    // number too long for an int.
    for (const char* factor : {"32", "99999999999999999999"}) {
        const std::string text = Head(std::string("-> scrypt rF0/NwblUHHTpgQgRpe5CQ ") + factor +
                                      "\ngUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n"
                                      "--- IOXiQYStkoT1mvZW2tFOqZdhRVvj58egABx/sWfZQbc\n");
        EXPECT_EQ(OpenHead(AsBytes(text), "password").status, HeadStatus::kWorkFactorTooHigh)
            << factor;
    }
}

TEST(HeadTest, BrokenGrammarIsMalformed) {
    const std::string body = "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY\n";
    const std::string mac = "--- IOXiQYStkoT1mvZW2tFOqZdhRVvj58egABx/sWfZQbc\n";
    const std::string stanza = "-> scrypt rF0/NwblUHHTpgQgRpe5CQ 10\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not age", "age-encryption.org/v2\n" + stanza + body + mac + kNonce},
        {"other data", std::string(40, 'x')},
        {"crlf", "age-encryption.org/v1\r\n" + stanza + body + mac + kNonce},
        {"no stanza", Head(mac)},
        {"stanza without a type", Head("->\n" + body + mac)},
        {"two spaces", Head("-> scrypt  rF0/NwblUHHTpgQgRpe5CQ 10\n" + body + mac)},
        {"salt missing", Head("-> scrypt 10\n" + body + mac)},
        {"extra argument", Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 10 x\n" + body + mac)},
        {"short salt", Head("-> scrypt rF0/NwblUHHTpgQgRpe5 10\n" + body + mac)},
        {"leading zero", Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 010\n" + body + mac)},
        {"hex factor", Head("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 0xa\n" + body + mac)},
        {"padded body", Head(stanza + "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUY=\n" + mac)},
        {"body not canonical",
         Head(stanza + "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUZ\n" + mac)},
        {"long file key", Head(stanza + "gUjEymFKMVXQEKdMMHL24oYexjE3TIC0O0zGSqJ2aUYA\n" + mac)},
        {"body line too long", Head(stanza + std::string(65, 'A') + "\n" + mac)},
        {"mac without space",
         Head(stanza + body + "---IOXiQYStkoT1mvZW2tFOqZdhRVvj58egABx/sWfZQbc\n")},
        {"mac truncated", Head(stanza + body + "--- IOXiQYStkoT1mvZW2tFOqZdhRVvj58egABx/sWfZQ\n")},
        {"mac trailing space",
         Head(stanza + body + "--- IOXiQYStkoT1mvZW2tFOqZdhRVvj58egABx/sWfZQbc \n")},
        {"longer than any passphrase head",
         Head("-> x " + std::string(kHeadReadSize, 'a') + "\n" + body + mac)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenHead(AsBytes(c.text), "password").status, HeadStatus::kMalformed) << c.name;
    }
}

}  // namespace
}  // namespace cleavix::age
