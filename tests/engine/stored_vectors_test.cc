// The bytes that sets already stored on disks hold: pieces encrypted with
// the keystream and piece names made by the scrambler. A set written earlier
// joins only while both stay exactly as they are, so the expected bytes are
// written down here once, not derived from the code under test: a change of
// the table, of an offset or of a fold fails here before it makes every
// stored set unreadable.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/piece_sequence.h"
#include "engine_fixture.h"
#include "platform/installation_config.h"
#include "platform/program_paths.h"

namespace cleavix {
namespace {

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}

// An encrypted split of zero bytes leaves the keystream itself in the piece.
// The later window lies past the 64 KiB that the fast path lays out and past
// many turns of every key below, where a wrong prefix or cycle would show.
constexpr std::int64_t kLaterWindow = 100000;
constexpr std::int64_t kStreamLength = kLaterWindow + 16;

struct StreamCase {
    const char* label;
    std::string key;
    const char* first32;  // bytes 0..31 of the stream, in hex
    const char* later16;  // bytes 100000..100015
};

// "A" is checked by hand from the rules: T[i] = (181 i + 71) mod 256, and the
// candidates seed + T, seed - T, T - seed, T + seed in turn, a candidate out
// of 0..255 skipped, each byte the third draw less 17. With the seed 65:
//   byte 0: T0..T3 = 71 252 177 102: 65+71=136; 65-252 skipped; 177-65=112;
//           102+65=167; 167-17 = 150 = 0x96.
//   byte 1: T4..T7 = 27 208 133 58: 92; skipped; 68; 58+65=123; 106 = 0x6a.
//   byte 2: T8..T16 = 239 164 89 14 195 120 45 226 151: 304, -99 skipped;
//           24; 79; 260, -55, -20, 291 skipped; 65+151=216; 199 = 0xc7.
const std::vector<StreamCase>& StreamCases() {
    static const std::vector<StreamCase> cases = {
        {"one ASCII byte", "A", "966ac7106f43ffbf93b2865ab7d673471be19d225d31d9952a5511a5c4986cc9",
         "865ab7d673471be19d225d31d9952a55"},
        {"ASCII password", "Cleavix2000",
         "98950863c38a2384a17549b9b6ce9eff753a542ac8a62c806c262c0d19ff663a",
         "ff716e5a87462791a87a996d5421467d"},
        // CP932 "パス" and two more bytes from 0x80 up: key bytes count as signed.
        {"bytes from 0x80 up", "\x83\x70\x83\x58\xff\x80",
         "353f5903514e25234986b3ae7f66cff163ca563dc5fb59569178e10b49b6876e",
         "5bc8543f5903514e25234986b3ae7f66"},
    };
    return cases;
}

// The stream that the installation's key gives (resources/cleavix.conf): an
// empty password encrypts with it, so sets made so are pinned here too.
constexpr const char* kInstalledKeyFirst32 =
    "c292cce4ae941a439c5ff56c3b1bf3e6b3c8ae006a3419075ad098c5edc08acd";
constexpr const char* kInstalledKeyLater16 = "d5bbd6a707713c0a126139040c652d05";

class StoredVectorsTest : public EngineFixture {
  public:
    // The single piece of an encrypted split of zero bytes, made in a
    // folder of its own.
    std::string StreamOfSplit(const std::string& key) {
        TempFolder folder;
        WriteBytes(folder / "zeros.bin", std::string(kStreamLength, '\0'));
        JobRequest job = SplitJob("zeros.bin", 2 * kStreamLength);
        job.workDir = folder.path();
        job.noPassword = false;
        job.keyText = key;
        EXPECT_EQ(Split(job), 0);
        return ReadBytes(folder / "data1");
    }
};

TEST_F(StoredVectorsTest, KeystreamOfEachKindOfKey) {
    for (const StreamCase& c : StreamCases()) {
        SCOPED_TRACE(c.label);
        const std::string piece = StreamOfSplit(c.key);
        ASSERT_EQ(static_cast<std::int64_t>(piece.size()), kStreamLength);
        EXPECT_EQ(Hex(piece.substr(0, 32)), c.first32);
        EXPECT_EQ(Hex(piece.substr(kLaterWindow)), c.later16);
    }
}

TEST_F(StoredVectorsTest, EmptyPasswordTakesTheInstalledKey) {
    fallbackKey = LoadFallbackKey(real, DataFolder(real, ProgramFolder()));
    ASSERT_TRUE(fallbackKey.loaded()) << fallbackKey.problem;
    const std::string piece = StreamOfSplit("");
    ASSERT_EQ(static_cast<std::int64_t>(piece.size()), kStreamLength);
    EXPECT_EQ(Hex(piece.substr(0, 32)), kInstalledKeyFirst32);
    EXPECT_EQ(Hex(piece.substr(kLaterWindow)), kInstalledKeyLater16);
}

struct NamesCase {
    const char* label;
    std::string seed;
    std::array<std::string, 20> names;  // the seed first
};

TEST(StoredNamesTest, FirstTwentyScrambledNames) {
    const std::vector<NamesCase> cases = {
        // Capitals, small letters, a space that drifts into the digits, both
        // digit rings and '~' above 'z': every fold is taken.
        {"ASCII", "Ab 09~", {"Ab 09~", "Ef$43e", "Ij(87i", "Mn,21m", "Qr065q", "Uv409u", "Yz843y",
                             "Ba287`", "Fe621d", "Ji065h", "Nm409l", "Rq843p", "Vu287t", "Zy621x",
                             "C`065_", "Gd409c", "Kh843g", "Ol287k", "Sp621o", "Wt065s"}},
        // "テスト" as a Windows set holds it: lead bytes from 0x80 up rise by 4.
        {"CP932",
         "\x83\x65\x83\x58\x83\x67",
         {"\x83"
          "e\x83X\x83g",
          "\x87i\x87"
          "A\x87k",
          "\x8bm\x8b"
          "E\x8bo",
          "\x8fq\x8fI\x8fs",
          "\x93u\x93M\x93w",
          "\x97y\x97Q\x97^",
          "\x9b`\x9bU\x9b"
          "b",
          "\x9f"
          "d\x9fY\x9f"
          "f",
          "\xa3h\xa3"
          "B\xa3j",
          "\xa7l\xa7"
          "F\xa7n",
          "\xabp\xabJ\xabr",
          "\xaft\xafN\xafv",
          "\xb3x\xb3R\xb3z",
          "\xb7_\xb7V\xb7"
          "a",
          "\xbb"
          "c\xbbZ\xbb"
          "e",
          "\xbfg\xbf"
          "C\xbfi",
          "\xc3k\xc3G\xc3m",
          "\xc7o\xc7K\xc7q",
          "\xcbs\xcbO\xcbu",
          "\xcfw\xcfS\xcfy"}},
        // 0xF0 reaches zero in four steps and cuts the name there.
        {"wraps to zero",
         "x\xf0yz",
         {"x\xf0yz",
          "_\xf4`a",
          "c\xf8"
          "de",
          "g\xfchi",
          "k",
          "o",
          "s",
          "w",
          "^",
          "b",
          "f",
          "j",
          "n",
          "r",
          "v",
          "z",
          "a",
          "e",
          "i",
          "m"}},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.label);
        PieceSequence sequence = PieceSequence::Scrambled(c.seed);
        for (std::size_t i = 0; i < c.names.size(); ++i, sequence.Advance()) {
            EXPECT_EQ(Hex(sequence.name()), Hex(c.names[i])) << "name " << i + 1;
        }
    }
    // A split walks a seed's CP932 bytes: an ASCII seed's are its own.
    PieceSequence split = PieceSequence::ScrambledForWindows(cases[0].seed);
    for (std::size_t i = 0; i < cases[0].names.size(); ++i, split.Advance()) {
        EXPECT_EQ(Hex(split.name()), Hex(cases[0].names[i])) << "split's name " << i + 1;
    }
}

}  // namespace
}  // namespace cleavix
