#include "settings/settings_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace cleavix {
namespace {

using S = Switch;

SettingsRecord Marked() {
    // Values that the cases below mostly change, so a field the text leaves
    // alone is easy to see.
    return SettingsRecord{.guideNotices = S::kOff,
                          .errorNotices = S::kOn,
                          .compressAlways = S::kOff,
                          .keyEnabled = S::kOn,
                          .settingsKey = "key",
                          .floppyRoot = "root",
                          .recoveryVolumes = 9};
}

struct ParseCase {
    const char* name;
    std::string text;
    std::array<Switch, 4> switches;  // file order
    const char* key;
    const char* root;
    std::int64_t volumes;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseSettingsTextTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSettingsTextTest, SpreadsTokensOverFieldsInFileOrder) {
    SettingsRecord r = Marked();
    ParseSettingsText(GetParam().text, r);
    const ParseCase& e = GetParam();
    EXPECT_EQ(r.guideNotices, e.switches[0]);
    EXPECT_EQ(r.errorNotices, e.switches[1]);
    EXPECT_EQ(r.compressAlways, e.switches[2]);
    EXPECT_EQ(r.keyEnabled, e.switches[3]);
    EXPECT_EQ(r.settingsKey, e.key);
    EXPECT_EQ(r.floppyRoot, e.root);
    EXPECT_EQ(r.recoveryVolumes, e.volumes);
}

constexpr std::array<Switch, 4> kPlain = {S::kOn, S::kOn, S::kOn, S::kOff};

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSettingsTextTest,
    ::testing::Values(
        ParseCase{"Six", "0desu 0desu 0desu 1desu nothing /media/floppy/", kPlain, "nothing",
                  "/media/floppy/", 9},
        ParseCase{"Empty", "", {S::kUnstated, S::kOn, S::kOff, S::kOn}, "key", "root", 9},
        ParseCase{"FiveTokens",
                  "1desu 1desu 0desu 0desu pw",
                  {S::kOff, S::kOff, S::kOn, S::kOn},
                  "pw",
                  "root",
                  9},
        ParseCase{"FiveTokensAndSpace",
                  "1desu 1desu 0desu 0desu pw ",
                  {S::kOff, S::kOff, S::kOn, S::kOn},
                  "pw",
                  "",
                  9},
        ParseCase{"Seven", "0desu 0desu 0desu 1desu nothing /f/ 3", kPlain, "nothing", "/f/", 3},
        ParseCase{"UnreadableCountMeansNone", "0desu 0desu 0desu 1desu pw /f/ extra", kPlain, "pw",
                  "/f/", 0},
        ParseCase{"TokensAfterTheSeventhIgnored", "0desu 0desu 0desu 1desu pw /f/ 4 5 x", kPlain,
                  "pw", "/f/", 4},
        ParseCase{"LineBreakAtEnd", "0desu 0desu 0desu 1desu pw /f/\n", kPlain, "pw", "/f/\n", 9},
        ParseCase{"LeadingAndDoubleSpace",
                  " 1desu  x",
                  {S::kUnstated, S::kOff, S::kUnstated, S::kUnstated},
                  "key",
                  "root",
                  9},
        // Only a switch's first byte is read.
        ParseCase{"OddSwitchWords",
                  "0abc 1 xyz \xe9 k /r/",
                  {S::kOn, S::kOff, S::kUnstated, S::kUnstated},
                  "k",
                  "/r/",
                  9},
        ParseCase{"TabsAndMultibyteStayInToken", "0desu 0desu 0desu 1desu p\tw 鍵/", kPlain, "p\tw",
                  "鍵/", 9},
        // Older files hold roots of at most 19 bytes and no 0xFF: as before.
        ParseCase{"WindowsRoot", "0desu 0desu 0desu 1desu nothing A:\\", kPlain, "nothing", "A:\\",
                  9},
        ParseCase{"RootWithoutSlash", "0desu 0desu 0desu 1desu nothing /mnt/fd", kPlain, "nothing",
                  "/mnt/fd", 9},
        ParseCase{"RootOfCp932Bytes",
                  "0desu 0desu 0desu 1desu nothing /\x83\x74\x83\x8d\x83\x62\x83\x73\x81\x5b/",
                  kPlain, "nothing", "/\x83\x74\x83\x8d\x83\x62\x83\x73\x81\x5b/", 9},
        ParseCase{"EscapesInRoot", "0desu 0desu 0desu 1desu nothing /media/u/MY\xffsUSB\xff\xff/",
                  kPlain, "nothing", "/media/u/MY USB\xff/", 9},
        ParseCase{"EscapeByteAloneStays", "0desu 0desu 0desu 1desu nothing /a\xffx\xff", kPlain,
                  "nothing", "/a\xffx\xff", 9},
        ParseCase{"EscapesOnlyInTheRoot", "0desu 0desu 0desu 1desu k\xffsey /", kPlain, "k\xffsey",
                  "/", 9}),
    [](const auto& info) { return std::string(info.param.name); });

// A file read and written again keeps its bytes: the tokens of a valid file,
// an empty switch token, escapes and the count all come back as they were.
// Only what the program never writes changes: a word becomes the token it
// stands for, a lone escape byte gets its escape.
TEST(SettingsTextTest, ReadAndWrittenAgainKeepsTheFile) {
    struct Case {
        std::string file;
        std::string written;
    };
    const Case cases[] = {
        {"0desu 0desu 0desu 1desu nothing /media/floppy/", ""},
        {"1desu 0desu 1desu 0desu pw /media/u/MY\xffsUSB\xff\xff/ 32768", ""},
        {" 1desu  0desu k /r/ 3", ""},
        {"0abc 1 xyz 1desu k /r/ 007", "0desu 1desu  1desu k /r/ 7"},
        {"0desu 0desu 0desu 1desu k /a\xffx\xff", "0desu 0desu 0desu 1desu k /a\xff\xffx\xff\xff"},
        {"0desu 0desu 0desu 1desu k /r/ 0", "0desu 0desu 0desu 1desu k /r/"},
        {"0desu 0desu 0desu 1desu k /r/ 32769", "0desu 0desu 0desu 1desu k /r/"},
    };
    for (const Case& c : cases) {
        SettingsRecord r;
        ParseSettingsText(c.file, r);
        EXPECT_EQ(SettingsText(r), c.written.empty() ? c.file : c.written) << c.file;
    }
}

// The recovery volumes are a seventh field, written only when there are
// any: a file without them is exactly what older programs wrote and read.
TEST(SettingsTextTest, RecoveryVolumesFollowTheRootOnlyWhenAsked) {
    SettingsRecord r;
    r.settingsKey = "nothing";
    EXPECT_EQ(SettingsText(r), "0desu 0desu 0desu 1desu nothing /media/floppy/");
    r.recoveryVolumes = 3;
    EXPECT_EQ(SettingsText(r), "0desu 0desu 0desu 1desu nothing /media/floppy/ 3");
}

TEST(SettingsTextTest, RecoveryVolumesTakeOnlyADecimalCountInRange) {
    for (const char* word :
         {"", "x", "-1", "+3", "32769", "1e3", "9999999", "00", "000000", "3 "}) {
        EXPECT_EQ(ParseRecoveryVolumes(word), std::nullopt) << '"' << word << '"';
    }
    const std::pair<const char*, std::int64_t> taken[] = {
        {"0", 0}, {"3", 3}, {"007", 7}, {"32768", 32768}, {"032768", 32768}};
    for (const auto& [word, count] : taken) EXPECT_EQ(ParseRecoveryVolumes(word), count) << word;
}

TEST(SettingsTextTest, JoinsFieldsWithSingleSpaces) {
    SettingsRecord r;
    r.settingsKey = "nothing";
    EXPECT_EQ(SettingsText(r), "0desu 0desu 0desu 1desu nothing /media/floppy/");
}

// Roots with spaces where the file separates its fields, and with the
// escape byte itself, come back whole; the text keeps its five separators.
TEST(SettingsTextTest, FloppyRootRoundTripsWithSpacesAndEscapeBytes) {
    const std::string roots[] = {
        "/media/user/MY USB/",
        " /leading and trailing ",
        "/two  spaces/",
        "/\xff/\xffs/\xff\xff s/",  // an escape's bytes as a path holds them
        "",
        std::string(kFloppyRootWidth, ' '),
        "/" + std::string(kFloppyRootWidth - 2, '\xff') + "/",
    };
    for (const std::string& root : roots) {
        SettingsRecord saved;
        saved.settingsKey = "nothing";
        saved.floppyRoot = root;
        const std::string text = SettingsText(saved);
        EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 5) << root.substr(0, 40);
        EXPECT_LE(text.size(), kSettingsTextMax);
        SettingsRecord loaded;
        loaded.floppyRoot = "unchanged";
        ParseSettingsText(text, loaded);
        EXPECT_EQ(loaded.floppyRoot, root) << root.substr(0, 40);
        EXPECT_EQ(loaded.settingsKey, "nothing");
    }
}

TEST(SettingsTextTest, KeyWithSpaceShiftsTheFloppyRoot) {
    SettingsRecord saved;
    saved.settingsKey = "two words";
    SettingsRecord loaded;
    ParseSettingsText(SettingsText(saved), loaded);
    EXPECT_EQ(loaded.settingsKey, "two");
    EXPECT_EQ(loaded.floppyRoot, "words");  // the saved root is a seventh token
}

}  // namespace
}  // namespace cleavix
