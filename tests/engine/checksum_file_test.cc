// SHA-256, the checksum file's text, and what GNU sha256sum makes of it.

#include "engine/checksum_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "engine/sha256.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

TEST(Sha256Test, KnownDigestsAndIncrementalFeedingAgree) {
    EXPECT_EQ(DigestHex(Sha256Of("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(DigestHex(Sha256Of("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string data = PatternBytes(300000);
    Sha256 sha;
    for (std::size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 65537) {
        sha.Update(data.data() + at, std::min(step, data.size() - at));
    }
    EXPECT_EQ(sha.Final(), Sha256Of(data));
    // After Final the same object starts afresh.
    sha.Update("abc", 3);
    EXPECT_EQ(sha.Final(), Sha256Of("abc"));
    EXPECT_EQ(DigestFromHex(DigestHex(Sha256Of(data))), Sha256Of(data));
    EXPECT_FALSE(DigestFromHex(std::string(63, 'a')));
    EXPECT_FALSE(DigestFromHex(std::string(64, 'A')));
}

PasswordCheck SomeCheck() {
    PasswordCheck p;
    for (std::size_t i = 0; i < p.salt.size(); ++i) p.salt[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < p.check.size(); ++i)
        p.check[i] = static_cast<std::uint8_t>(255 - i);
    return p;
}

ChecksumRecord ThreePieces(bool encrypted) {
    ChecksumRecord r;
    r.pieceSize = 1000;
    r.joinedSize = 2500;
    r.pieces = {{"data1", Sha256Of("one")}, {"data2", Sha256Of("two")}, {"data3", Sha256Of("")}};
    if (encrypted) r.password = SomeCheck();
    return r;
}

TEST(ChecksumTextTest, WritesTheHeaderThenOneSha256sumLinePerPiece) {
    EXPECT_EQ(
        BuildChecksumText(ThreePieces(true)),
        "# cleavix checksums 1\n"
        "# pieces 3\n"
        "# piece-size 1000\n"
        "# joined-size 2500\n"
        "# argon2id13 2 67108864\n"
        "# salt 000102030405060708090a0b0c0d0e0f\n"
        "# password-check fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0efeeedecebeae9e8e7e6e5e4e3e2e1e0\n" +
            DigestHex(Sha256Of("one")) + "  data1\n" + DigestHex(Sha256Of("two")) + "  data2\n" +
            DigestHex(Sha256Of("")) + "  data3\n");
    // A plain set has no password lines at all.
    EXPECT_EQ(BuildChecksumText(ThreePieces(false)).find("salt"), std::string::npos);
}

TEST(ChecksumTextTest, ReadsBackWhatItWrote) {
    ChecksumRecord written = ThreePieces(true);
    written.pieces[0].name = "a\\b";
    written.pieces[1].name = "line\nfeed\r";
    written.pieces[2].name = " #lead*ing";
    const ChecksumParse parsed = ParseChecksumText(BuildChecksumText(written));
    ASSERT_TRUE(parsed.ok()) << static_cast<int>(parsed.error) << " at " << parsed.line;
    const ChecksumRecord& r = parsed.record;
    EXPECT_EQ(r.pieceSize, 1000);
    EXPECT_EQ(r.joinedSize, 2500);
    ASSERT_TRUE(r.password);
    EXPECT_EQ(r.password->salt, written.password->salt);
    EXPECT_EQ(r.password->check, written.password->check);
    EXPECT_EQ(r.password->opsLimit, kPasswordOpsLimit);
    EXPECT_EQ(r.password->memLimit, kPasswordMemLimit);
    ASSERT_EQ(r.pieces.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.pieces[i].name, written.pieces[i].name);
        EXPECT_EQ(r.pieces[i].digest, written.pieces[i].digest);
    }
    EXPECT_FALSE(ParseChecksumText(BuildChecksumText(ThreePieces(false))).record.password);
}

// What a split writes now: whose file it is and the source's time.
ChecksumRecord Owned(bool encrypted) {
    ChecksumRecord r = ThreePieces(encrypted);
    r.joinedName = "report.pdf";
    r.sourceModifiedNs = std::int64_t{1'700'000'000'000'000'005};
    return r;
}

TEST(ChecksumTextTest, NamesTheJoinedFileAndTheSourceTimeAfterTheSizes) {
    const std::string text = BuildChecksumText(Owned(true));
    EXPECT_EQ(text.substr(0, text.find("# argon2id13")),
              "# cleavix checksums 2\n"
              "# pieces 3\n"
              "# piece-size 1000\n"
              "# joined-size 2500\n"
              "# joined-name report.pdf\n"
              "# source-time 1700000000 5\n");
    ChecksumRecord fromPipe = Owned(false);
    fromPipe.sourceModifiedNs.reset();
    EXPECT_EQ(BuildChecksumText(fromPipe).find("source-time"), std::string::npos);
    // A time without a name is not written: the file stays version 1.
    ChecksumRecord unnamed = ThreePieces(false);
    unnamed.sourceModifiedNs = 5;
    EXPECT_EQ(BuildChecksumText(unnamed), BuildChecksumText(ThreePieces(false)));
}

TEST(ChecksumTextTest, ReadsBackTheNameAndAnyTime) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::vector<std::optional<std::int64_t>> times = {
        std::nullopt, 0, 999'999'999, 1'000'000'000, -1, -1'000'000'000, kMax, kMin};
    for (const std::optional<std::int64_t>& time : times) {
        ChecksumRecord written = Owned(true);
        written.joinedName = "new\nline\\and\r #hash";
        written.sourceModifiedNs = time;
        const ChecksumParse parsed = ParseChecksumText(BuildChecksumText(written));
        ASSERT_TRUE(parsed.ok()) << static_cast<int>(parsed.error) << " at " << parsed.line;
        EXPECT_EQ(parsed.record.joinedName, written.joinedName);
        EXPECT_EQ(parsed.record.sourceModifiedNs, time) << time.value_or(42);
        EXPECT_TRUE(parsed.record.password);
        EXPECT_EQ(parsed.record.pieces.size(), 3u);
    }
    // A file of the first version has neither.
    const ChecksumParse older = ParseChecksumText(BuildChecksumText(ThreePieces(false)));
    ASSERT_TRUE(older.ok());
    EXPECT_FALSE(older.record.joinedName);
    EXPECT_FALSE(older.record.sourceModifiedNs);
}

// An age stream names the file it deciphers into, in version 3 only, so
// that no other set becomes unreadable to a copy that knows version 2.
TEST(ChecksumTextTest, NamesTheDecipheredFileOfAnAgeStreamInVersionThree) {
    for (const bool withTime : {true, false}) {
        ChecksumRecord written = Owned(false);
        written.joinedName = "report.pdf.age";
        written.agePlainName = "new\nline report.pdf";
        if (!withTime) written.sourceModifiedNs.reset();
        const std::string text = BuildChecksumText(written);
        EXPECT_EQ(text.substr(0, text.find('\n')), "# cleavix checksums 3");
        EXPECT_NE(text.find("# age-plain-name new\\nline report.pdf\n"), std::string::npos);
        const ChecksumParse parsed = ParseChecksumText(text);
        ASSERT_TRUE(parsed.ok()) << static_cast<int>(parsed.error) << " at " << parsed.line;
        EXPECT_EQ(parsed.record.agePlainName, written.agePlainName);
        EXPECT_EQ(parsed.record.sourceModifiedNs, written.sourceModifiedNs);
        EXPECT_EQ(parsed.record.joinedName, written.joinedName);
    }
    // Without a joined name there is nowhere for it: version 1 as before.
    ChecksumRecord unnamed = ThreePieces(false);
    unnamed.agePlainName = "report.pdf";
    EXPECT_EQ(BuildChecksumText(unnamed), BuildChecksumText(ThreePieces(false)));
    EXPECT_EQ(ParseChecksumText(BuildChecksumText(Owned(false))).record.agePlainName, std::nullopt);
}

TEST(PieceLayoutTest, FollowsTheSplitRule) {
    EXPECT_EQ(PieceLayout(1000, 2500).count(), 3);
    EXPECT_EQ(PieceLayout(1000, 3000).count(), 4);  // and the last is empty
    EXPECT_EQ(PieceLayout(1000, 0).count(), 1);
    EXPECT_EQ(PieceLayout(0, 0).count(), 1);
    EXPECT_EQ(PieceLayout(0, 5).count(), -1);
    EXPECT_FALSE(PieceLayout(0, 5).valid());
    EXPECT_EQ(PieceLayout(1000, 3000).SizeOf(3), 1000);
    EXPECT_EQ(PieceLayout(1000, 3000).SizeOf(4), 0);
    EXPECT_EQ(PieceLayout(1000, 2500).SizeOf(3), 500);
    EXPECT_EQ(PieceLayout(1000, 2500).SizeOf(4), -1);
    EXPECT_EQ(PieceLayout(1000, 2500).OffsetOf(3), 2000);
    EXPECT_EQ(PieceLayout(1000, 2500).OffsetOf(0), -1);
    EXPECT_EQ(PieceLayout(1000, 3000).WithData(), 3);
    EXPECT_EQ(PieceLayout(1000, 2500).WithData(), 3);
    EXPECT_EQ(PieceLayout(1000, 0).WithData(), 0);
    // More than 4 GiB in pieces of more than 4 GiB.
    EXPECT_EQ(PieceLayout(4500000000, 5LL << 30).SizeOf(2), (5LL << 30) - 4500000000);
    EXPECT_EQ(PieceLayout(4500000000, 5LL << 30).OffsetOf(2), 4500000000);
}

struct DamageCase {
    std::string what;
    std::string from;  // replaced once in the good text
    std::string to;
    ChecksumError error;
    std::int64_t line;
};

class ChecksumDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ChecksumDamageTest, IsRefusedWithItsReasonAndLine) {
    std::string text = BuildChecksumText(ThreePieces(true));
    const DamageCase& c = GetParam();
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    const ChecksumParse parsed = ParseChecksumText(text);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.line, c.line);
}

const std::string kLastDigest = DigestHex(Sha256Of(""));

INSTANTIATE_TEST_SUITE_P(
    Table, ChecksumDamageTest,
    ::testing::Values(
        DamageCase{"not ours", "# cleavix checksums 1", "# made by hand",
                   ChecksumError::kNotChecksumFile, 1},
        DamageCase{"later version", "checksums 1", "checksums 4",
                   ChecksumError::kUnsupportedVersion, 1},
        DamageCase{"cut inside the last line", "  data3\n", "  dat", ChecksumError::kTruncated, 10},
        DamageCase{"cut after a whole line", kLastDigest + "  data3\n", "",
                   ChecksumError::kTruncated, 10},
        DamageCase{"a line too many", "  data3\n", "  data3\n" + kLastDigest + "  data4\n",
                   ChecksumError::kCountMismatch, 11},
        DamageCase{"count edited", "# pieces 3", "# pieces 4", ChecksumError::kCountMismatch, 4},
        DamageCase{"joined size edited", "joined-size 2500", "joined-size 3500",
                   ChecksumError::kCountMismatch, 4},
        DamageCase{"count not a number", "# pieces 3", "# pieces +3", ChecksumError::kBadHeader, 2},
        DamageCase{"leading zero", "piece-size 1000", "piece-size 01000", ChecksumError::kBadHeader,
                   3},
        DamageCase{"header out of order", "# pieces 3\n# piece-size 1000",
                   "# piece-size 1000\n# pieces 3", ChecksumError::kBadHeader, 2},
        DamageCase{"line ends of another system", "# pieces 3\n", "# pieces 3\r\n",
                   ChecksumError::kBadHeader, 2},
        DamageCase{"salt too short", "# salt 00", "# salt ", ChecksumError::kBadHeader, 6},
        DamageCase{"password line missing", "# password-check ", "# password-chek ",
                   ChecksumError::kBadHeader, 7},
        DamageCase{"weaker than any split", "argon2id13 2 ", "argon2id13 1 ",
                   ChecksumError::kBadPasswordLimits, 5},
        DamageCase{"memory beyond reason", "2 67108864", "2 68719476736",
                   ChecksumError::kBadPasswordLimits, 5},
        DamageCase{"upper-case hex", kLastDigest.substr(0, 8), "E3B0C442", ChecksumError::kBadLine,
                   10},
        DamageCase{"not hex", kLastDigest.substr(0, 8), "e3b0c44g", ChecksumError::kBadLine, 10},
        DamageCase{"one space only", "  data2", " data2", ChecksumError::kBadLine, 9},
        DamageCase{"binary marker", "  data2", " *data2", ChecksumError::kBadLine, 9},
        DamageCase{"no name", "  data2", "  ", ChecksumError::kBadLine, 9},
        DamageCase{"unknown escape", "\n" + kLastDigest + "  data3",
                   "\n\\" + kLastDigest + "  da\\ta3", ChecksumError::kBadLine, 10},
        DamageCase{"escape needlessly", "\n" + kLastDigest + "  data3",
                   "\n\\" + kLastDigest + "  data3", ChecksumError::kBadLine, 10},
        DamageCase{"backslash unescaped", "  data3", "  da\\\\ta3", ChecksumError::kBadLine, 10},
        DamageCase{"name outside the folder", "  data3", "  ../data3", ChecksumError::kBadName, 10},
        DamageCase{"name of the folder", "  data3", "  ..", ChecksumError::kBadName, 10}),
    [](const auto& info) { return RowName(info.param.what); });

class OwnedChecksumDamageTest : public ::testing::TestWithParam<DamageCase> {};

// The new lines are taken only in their place, and only as written.
TEST_P(OwnedChecksumDamageTest, IsRefusedWithItsReasonAndLine) {
    std::string text = BuildChecksumText(Owned(true));
    const DamageCase& c = GetParam();
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    const ChecksumParse parsed = ParseChecksumText(text);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.line, c.line);
}

const std::string kNameLine = "# joined-name report.pdf\n";
const std::string kTimeLine = "# source-time 1700000000 5\n";

INSTANTIATE_TEST_SUITE_P(
    Table, OwnedChecksumDamageTest,
    ::testing::Values(
        DamageCase{"no name in version 2", kNameLine, "", ChecksumError::kBadHeader, 5},
        DamageCase{"name in version 1", "checksums 2", "checksums 1", ChecksumError::kBadLine, 5},
        DamageCase{"deciphered name in version 2", kTimeLine,
                   kTimeLine + "# age-plain-name report\n", ChecksumError::kBadLine, 7},
        DamageCase{"version 3 without the deciphered name", "checksums 2", "checksums 3",
                   ChecksumError::kBadHeader, 7},
        DamageCase{"time before the name", kNameLine + kTimeLine, kTimeLine + kNameLine,
                   ChecksumError::kBadHeader, 5},
        DamageCase{"time after the password", kTimeLine + "# argon2id13 2 67108864\n",
                   "# argon2id13 2 67108864\n" + kTimeLine, ChecksumError::kBadHeader, 7},
        DamageCase{"empty name", "name report.pdf", "name ", ChecksumError::kBadName, 5},
        DamageCase{"name with a folder", "name report.pdf", "name ../report.pdf",
                   ChecksumError::kBadName, 5},
        DamageCase{"unknown escape in the name", "report.pdf", "rep\\ort.pdf",
                   ChecksumError::kBadHeader, 5},
        DamageCase{"backslash unescaped", "report.pdf", "a\\\\b\\", ChecksumError::kBadHeader, 5},
        DamageCase{"a whole second of nanoseconds", "1700000000 5", "1700000000 1000000000",
                   ChecksumError::kBadHeader, 6},
        DamageCase{"minus zero", "1700000000 5", "-0 5", ChecksumError::kBadHeader, 6},
        DamageCase{"plus sign", "1700000000 5", "+1700000000 5", ChecksumError::kBadHeader, 6},
        DamageCase{"no nanoseconds", "1700000000 5", "1700000000", ChecksumError::kBadHeader, 6},
        DamageCase{"past any 64-bit time", "1700000000 5", "9223372037 0",
                   ChecksumError::kBadHeader, 6},
        DamageCase{"before any 64-bit time", "1700000000 5", "-9223372037 145224191",
                   ChecksumError::kBadHeader, 6}),
    [](const auto& info) { return RowName(info.param.what); });

TEST(ChecksumTextTest, RefusesADecipheredNameOutsideTheFolder) {
    ChecksumRecord written = Owned(false);
    written.agePlainName = "report.pdf";
    std::string text = BuildChecksumText(written);
    text.replace(text.find("plain-name report"), 17, "plain-name ../report");
    const ChecksumParse parsed = ParseChecksumText(text);
    EXPECT_EQ(parsed.error, ChecksumError::kBadName);
    EXPECT_EQ(parsed.line, 7);
}

TEST(ChecksumTextTest, RefusesTextCutShortOrTooLong) {
    const std::string text = BuildChecksumText(ThreePieces(true));
    const ChecksumParse cut = ParseChecksumText(text.substr(0, text.find("# salt") + 4));
    EXPECT_EQ(cut.error, ChecksumError::kTruncated);
    EXPECT_EQ(cut.line, 6);
    const std::string huge(static_cast<std::size_t>(kChecksumTextLimit) + 1, '#');
    EXPECT_EQ(ParseChecksumText(huge).error, ChecksumError::kTooLarge);
    EXPECT_EQ(ParseChecksumText("").error, ChecksumError::kNotChecksumFile);
}

// The whole point of the format: the standard tool checks a set with it,
// names that need escaping included, and skips our own lines even when it
// is told to be strict about the format.
TEST(ChecksumTextTest, GnuSha256sumChecksTheSet) {
    TempFolder dir;
    ChecksumRecord r;
    r.password = SomeCheck();
    r.joinedName = "joined\nname\\";
    r.sourceModifiedNs = 1;
    const std::vector<std::string> names = {"data1", "back\\slash", "new\nline", "ends in cr\r",
                                            "#hash"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string bytes = PatternBytes(1000 + i, static_cast<unsigned>(i));
        WriteBytes(dir / names[i], bytes);
        r.pieces.push_back({names[i], Sha256Of(bytes)});
    }
    WriteBytes(dir / kChecksumFileName, BuildChecksumText(r));
    std::string out;
    EXPECT_EQ(RunIn(dir.path(), "sha256sum -c info.sha256", &out), 0) << out;
    EXPECT_EQ(RunIn(dir.path(), "sha256sum -c --strict info.sha256", &out), 0) << out;
    // Every piece, each checked once (the --strict run's output).
    std::size_t oks = 0;
    for (std::size_t at = 0; (at = out.find(": OK\n", at)) != std::string::npos; ++at) ++oks;
    EXPECT_EQ(oks, names.size()) << out;
    EXPECT_NE(out.find("back\\slash: OK"), std::string::npos) << out;

    // A piece on another medium is skipped when asked, and missed otherwise.
    std::remove((dir / "data1").c_str());
    EXPECT_EQ(RunIn(dir.path(), "sha256sum -c --strict --ignore-missing info.sha256", &out), 0)
        << out;
    EXPECT_NE(RunIn(dir.path(), "sha256sum -c info.sha256", &out), 0) << out;
    // A changed byte is found.
    std::string bytes = ReadBytes(dir / "#hash");
    bytes[500] ^= 1;
    WriteBytes(dir / "#hash", bytes);
    EXPECT_EQ(RunIn(dir.path(), "sha256sum -c --ignore-missing info.sha256", &out), 1) << out;
    EXPECT_NE(out.find("#hash: FAILED"), std::string::npos) << out;
}

}  // namespace
}  // namespace cleavix
