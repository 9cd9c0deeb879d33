#include "cli/args.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "common/media_presets.h"

namespace cleavix::cli {
namespace {

std::vector<std::string_view> Words(const std::string& line, std::vector<std::string>& store) {
    std::istringstream in(line);
    store.clear();
    for (std::string w; in >> w;) store.push_back(w == "''" ? "" : w);
    return {store.begin(), store.end()};
}

// Command lines that must be refused, each for its own reason.
class RefusedTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedTest, IsAUsageError) {
    std::vector<std::string> store;
    const ParseResult r = ParseArgs(Words(GetParam(), store));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTest,
    ::testing::Values(
        "", "splitt f", "split f", "split --size 10", "split --size 0 f", "split --size -5 f",
        "split --size +5 f", "split --size 1.4 f", "split --size 12kb2 f", "split --size '' f",
        "split --size KB f", "split --size 5PB f", "split --size 5Ki f", "split --size 0MiB f",
        "split --size 9223372036854775807KB f", "split --size 8589934592GiB f",
        "split --size 8388608T f", "split --size 9223373TB f",
        "split --size 10 --floppy=relative f", "split --size 10 --floppy= f",
        "split --size 10 --compress --no-compress f", "split --size 9223372036854776 f",
        "split --size 99999999999999999999 f", "split --size", "split --media floppy f",
        "split --media fd2 f", "split --size 10 --media fd f", "split --media fd --size=10 f",
        "split --size 10 --batch --no-batch f",
        "split --size 10 --password-file p --ask-password f", "split --size 10 --delete f",
        "split --size 10 --keep f", "split --size 10 --floppy=1 f", "join --floppy=/mnt s",
        "join --no-compress s", "split --size 10 -x f", "split --size 10 --passwordfile p f",
        "join --size 10 s", "join --media fd s", "join --scramble x s", "join --floppy s",
        "join --batch s", "join --delete --keep s", "join --compress s", "join --no-checksum s",
        "join", "join a b", "--version extra", "--help extra", "-h extra", "-x",
        // Where a join writes: one place, needed for media, never with deletion.
        "join --from-media s", "join --stdout --output-dir d s", "join --stdout --delete s",
        "join --from-media --output-dir d --delete s",
        "join --from-media --output-dir d --verify-first s", "join --output-dir s",
        "join --output-dir '' s", "split --size 1 --stdout f", "split --size 1 --from-media f",
        // Short forms: unknown letters, a value missing, opposite answers.
        "split -s", "split -s 10 -x f", "split -s 10 -qv f", "join -k -d s", "join -dk s",
        "split -s 10 -m fd f", "join -s 10 s", "split -s 10 -k f", "verify -q s",
        "split -s 10 --quiet --verbose f",
        // A password on the command line itself is never taken.
        "split --size 10 --password secret f",
        // How a password enciphers: only with one, by a name and a factor
        // that exist, and the factor only for age.
        "split --size 10 --cipher age f", "split --size 10 --work-factor 12 f",
        "split --size 10 --ask-password --cipher aes f",
        "split --size 10 --ask-password --cipher '' f",
        "split --size 10 --ask-password --work-factor 9 f",
        "split --size 10 --ask-password --work-factor 23 f",
        "split --size 10 --ask-password --work-factor 1x f",
        "split --size 10 --ask-password --cipher keystream --work-factor 12 f",
        "join --ask-password --cipher age s", "verify --ask-password --work-factor 12 s"));

TEST(ParseArgsTest, SplitWithEveryOption) {
    std::vector<std::string> store;
    const ParseResult r = ParseArgs(
        Words("split --quiet --size=1200 --password-file - --scramble abc --floppy --batch "
              "my.bin",
              store));
    ASSERT_TRUE(r.ok) << r.error;
    const CliOptions& o = r.options;
    EXPECT_EQ(o.command, Command::kSplit);
    EXPECT_EQ(o.pieceBytes, 1200000);
    EXPECT_EQ(o.passwordFile, "-");
    EXPECT_TRUE(o.Encrypted());
    EXPECT_EQ(o.scrambleSeed, "abc");
    EXPECT_TRUE(o.floppy);
    EXPECT_FALSE(o.floppyDir.has_value());
    EXPECT_EQ(o.makeBatch, true);
    EXPECT_FALSE(o.deletePieces.has_value());
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.file, "my.bin");
}

TEST(ParseArgsTest, CipherAndWorkFactor) {
    std::vector<std::string> store;
    ParseResult r = ParseArgs(Words("split -s 10 --ask-password f", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.options.cipher);  // the split's default, age
    r = ParseArgs(Words(
        "split -s 10 --ask-password --cipher keystream --cipher age --work-factor=22 f", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.cipher, Cipher::kAge);
    EXPECT_EQ(r.options.workFactor, 22);
    r = ParseArgs(Words("split -s 10 --password-file p --cipher keystream f", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.cipher, Cipher::kKeystream);
}

TEST(ParseArgsTest, SplitTakesSeveralFilesAndCompress) {
    std::vector<std::string> store;
    ParseResult r = ParseArgs(Words("split --size 5 b a/c", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.files, (std::vector<std::string>{"b", "a/c"}));
    EXPECT_FALSE(r.options.compress.has_value());
    r = ParseArgs(Words("split --compress --size 5 one", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.compress, true);
    r = ParseArgs(Words("split --no-compress --size 5 one", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.compress, false);
    EXPECT_FALSE(r.options.noChecksum);
    r = ParseArgs(Words("split --no-checksum --size 5 one", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.noChecksum);
    EXPECT_EQ(r.options.files, (std::vector<std::string>{"one"}));
}

TEST(ParseArgsTest, DefaultsLeaveQuestionsOpen) {
    std::vector<std::string> store;
    ParseResult r = ParseArgs(Words("join set/info.set", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.command, Command::kJoin);
    EXPECT_FALSE(r.options.deletePieces.has_value());
    EXPECT_FALSE(r.options.Encrypted());
    EXPECT_EQ(r.options.file, "set/info.set");

    r = ParseArgs(Words("join --ask-password --keep x", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.deletePieces, false);
    EXPECT_TRUE(r.options.Encrypted());
}

TEST(ParseArgsTest, OperandsMayLookLikeOptionsAfterDoubleDash) {
    std::vector<std::string> store;
    ParseResult r = ParseArgs(Words("split --size 5 -- --floppy", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.file, "--floppy");
    EXPECT_FALSE(r.options.floppy);
    r = ParseArgs(Words("join -", store));  // a file named "-" is an operand
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.file, "-");
}

TEST(ParseArgsTest, JoinElsewhere) {
    std::vector<std::string> store;
    ParseResult r =
        ParseArgs(Words("join --from-media --output-dir /mnt/out --keep /media/a/info.set", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.outputDir, "/mnt/out/");
    EXPECT_TRUE(r.options.fromMedia);
    r = ParseArgs(Words("join --stdout --verify-first --keep s", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.toStdout);
    EXPECT_TRUE(r.options.verifyFirst);
    EXPECT_FALSE(r.options.outputDir);
}

TEST(ParseArgsTest, HelpAndVersion) {
    std::vector<std::string> store;
    EXPECT_EQ(ParseArgs(Words("--help", store)).options.command, Command::kHelp);
    EXPECT_EQ(ParseArgs(Words("--version", store)).options.command, Command::kVersion);
    EXPECT_EQ(ParseArgs(Words("split --help", store)).options.command, Command::kHelp);
    EXPECT_EQ(ParseArgs(Words("-h", store)).options.command, Command::kHelp);
    EXPECT_EQ(ParseArgs(Words("join -h info.set", store)).options.command, Command::kHelp);
}

TEST(ParseArgsTest, EveryMediumGivesItsMenuSize) {
    // In bytes: FAT32's limit is no whole number of KB.
    const std::pair<const char*, std::int64_t> expected[] = {
        {"fd", 1440000},       {"zip", 100000000},     {"superdisk", 120000000},
        {"mo230", 227000000},  {"mo540", 532000000},   {"cd640", 634000000},
        {"cdr700", 700000000}, {"sm16", 16000000},     {"sm32", 32000000},
        {"clik40", 40000000},  {"sm64", 64000000},     {"hifd200", 200000000},
        {"fat32", 4294967295}, {"dvd", 4690000000},    {"dvd-dl", 8500000000},
        {"bd", 24200000000},   {"bd-dl", 48400000000}, {"mail10", 7259000},
        {"mail25", 18221000}};
    ASSERT_EQ(std::size(expected), kMediaPresets.size());
    for (const auto& [name, kb] : expected) {
        const std::vector<std::string_view> args{"split", "--media", name, "f"};
        const ParseResult r = ParseArgs(args);
        ASSERT_TRUE(r.ok) << name << ": " << r.error;
        EXPECT_EQ(r.options.pieceBytes, kb) << name;
    }
    // Letter case does not matter in a name.
    const std::vector<std::string_view> upper{"split", "--media", "DVD-DL", "f"};
    EXPECT_EQ(ParseArgs(upper).options.pieceBytes, 8500000000);
    EXPECT_EQ(FindMediaByCommand(40023)->pieceSizeKB, 200000);
    EXPECT_EQ(FindMediaByCommand(40000), nullptr);
}

// As split -b and the archivers' volume sizes read them: a letter alone or
// with "iB" counts in 1024s, with "B" in 1000s; a bare number is KB.
TEST(ParseArgsTest, SizeUnits) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"1200", 1200000},
        {"1B", 1},
        {"4294967295B", 4294967295},
        {"5K", 5120},
        {"5k", 5120},
        {"5KiB", 5120},
        {"5KB", 5000},
        {"5kb", 5000},
        {"10M", 10485760},
        {"10MiB", 10485760},
        {"10MB", 10000000},
        {"3G", 3221225472},
        {"3GiB", 3221225472},
        {"3GB", 3000000000},
        {"5gib", 5368709120},
        {"2T", 2199023255552},
        {"2TiB", 2199023255552},
        {"2TB", 2000000000000},
        {"9223372036854775", 9223372036854775000},  // the largest bare number
        {"9223372036854775807B", 9223372036854775807},
        {"8388607T", 9223370937343148032},
    };
    for (const auto& [text, bytes] : cases) {
        const std::vector<std::string_view> args{"split", "--size", text, "f"};
        const ParseResult r = ParseArgs(args);
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
        EXPECT_EQ(r.options.pieceBytes, bytes) << text;
    }
    const std::vector<std::string_view> wrong{"split", "--size", "12PB", "f"};
    EXPECT_NE(ParseArgs(wrong).error.find("KiB, MiB, GiB, TiB"), std::string::npos);
}

// Short forms mean their long options; a repeated option takes its last
// value, as getopt tools read it.
TEST(ParseArgsTest, ShortFormsAndTheLastOfARepeatedOption) {
    struct Case {
        const char* line;
        std::int64_t pieceBytes;
        bool quiet, verbose;
        std::optional<bool> deletePieces;
        const char* outputDir;
        std::int64_t recovery;
    };
    const Case cases[] = {
        {"split -s 10 f", 10000, false, false, {}, "", 0},
        {"split -s10M f", 10485760, false, false, {}, "", 0},
        {"split --size 10 --size 20 f", 20000, false, false, {}, "", 0},
        {"split -s 10 -s 3K f", 3072, false, false, {}, "", 0},
        {"split -m fd -m zip f", 100000000, false, false, {}, "", 0},
        {"split -qs 5 f", 5000, true, false, {}, "", 0},
        {"split -v -s 5 -o out f", 5000, false, true, {}, "out/", 0},
        {"split -s 5 -oout -o /x f", 5000, false, false, {}, "/x/", 0},
        {"split -s 5 -r 2 --recovery=3 f", 5000, false, false, {}, "", 3},
        {"split -s 5 -q --quiet -r10% f", 5000, true, false, {}, "", 10},
        {"split -s 5 --batch --batch --compress --compress f", 5000, false, false, {}, "", 0},
        {"join -k s", 0, false, false, false, "", 0},
        {"join -qd s", 0, true, false, true, "", 0},
        {"join --delete -d -v s", 0, false, true, true, "", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> store;
        const ParseResult r = ParseArgs(Words(c.line, store));
        ASSERT_TRUE(r.ok) << c.line << ": " << r.error;
        EXPECT_EQ(r.options.pieceBytes.value_or(0), c.pieceBytes) << c.line;
        EXPECT_EQ(r.options.quiet, c.quiet) << c.line;
        EXPECT_EQ(r.options.verbose, c.verbose) << c.line;
        EXPECT_EQ(r.options.deletePieces, c.deletePieces) << c.line;
        EXPECT_EQ(r.options.outputDir.value_or(""), c.outputDir) << c.line;
        EXPECT_EQ(r.options.recovery.value, c.recovery) << c.line;
        EXPECT_EQ(r.options.file, r.options.command == Command::kSplit ? "f" : "s") << c.line;
    }
    // A later bare --floppy takes the setting's folder again.
    std::vector<std::string> store;
    const ParseResult r = ParseArgs(Words("split -s 5 --floppy=/mnt --floppy f", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.options.floppyDir.has_value());
}

TEST(ParseArgsTest, FloppyTakesTheSettingOrAFolderForThisRun) {
    std::vector<std::string> store;
    ParseResult r = ParseArgs(Words("split --size 5 --floppy=/run/media/me/USB f", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.floppy);
    EXPECT_EQ(r.options.floppyDir, "/run/media/me/USB/");
    r = ParseArgs(Words("split --size 5 --floppy=/mnt/fd/ f", store));
    EXPECT_EQ(r.options.floppyDir, "/mnt/fd/");
    // The word after a bare --floppy is a FILE, not its folder.
    r = ParseArgs(Words("split --size 5 --floppy /mnt/fd", store));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.options.floppyDir.has_value());
    EXPECT_EQ(r.options.files, (std::vector<std::string>{"/mnt/fd"}));
}

}  // namespace
}  // namespace cleavix::cli
