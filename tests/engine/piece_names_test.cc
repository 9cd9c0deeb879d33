#include "engine/piece_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine/piece_sequence.h"

namespace cleavix {
namespace {

std::string Next(std::string name) {
    NextScrambledName(name);
    return name;
}

bool ValidEverywhere(unsigned char c) {
    return c >= 0x20 && c < 0x7F &&
           std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) == std::string_view::npos;
}

// The ring a byte ends in, walked from the byte.
std::size_t RingLength(unsigned char start) {
    std::string s(1, static_cast<char>(start));
    std::size_t n = 0;
    do {
        NextScrambledName(s);
        ++n;
    } while (s[0] != static_cast<char>(start) && n < 300);
    return n;
}

TEST(PieceNamesTest, NumberedNamesCountFromOne) {
    EXPECT_EQ(NumberedName(1), "data1");
    EXPECT_EQ(NumberedName(10), "data10");
    EXPECT_EQ(NumberedName(std::int64_t{5} << 32), "data21474836480");
}

TEST(PieceNamesTest, SuccessorsFollowTheByteMap) {
    EXPECT_EQ(Next("abc"), "efg");
    EXPECT_EQ(Next("wxyz"), "^_`a");  // above 'z' folds back by 29
    EXPECT_EQ(Next("WXYZ"), "@ABC");  // past 'Z' folds back by 27
    EXPECT_EQ(Next("5678"), "9012");  // past '9' folds back by 10
    EXPECT_EQ(Next("my file"), "q`$jmpi");
    EXPECT_EQ(Next(""), "");
    // Bytes from 128 up are raised without a fold; 0xFC becomes zero and
    // ends the name there.
    EXPECT_EQ(Next("\x80\xFD"), "\x84\x01");
    EXPECT_EQ(Next("ab\xFCxy"), "ef");
}

TEST(PieceNamesTest, SpaceCodec) {
    std::string text = "my file";
    EXPECT_EQ(EncodeSpaces(text), 0);
    EXPECT_EQ(text, "my_file");
    EXPECT_EQ(EncodeSpaces(text), 1);
    EXPECT_EQ(text, "my_file");
    EXPECT_EQ(DecodeSpaces(text), 0);
    EXPECT_EQ(text, "my file");
    std::string wide = "全　角";  // a full-width space is no space
    EXPECT_EQ(EncodeSpaces(wide), 1);
}

TEST(PieceNamesTest, AcceptableNamesStayInTheirFolder) {
    for (const char* bad : {"", ".", "..", "a/b", "/", "../x"}) EXPECT_FALSE(IsAcceptableName(bad));
    EXPECT_FALSE(IsAcceptableName(std::string("a\0b", 3)));
    for (const char* good : {"data1", "...", ".hidden", "my file", "名前"}) {
        EXPECT_TRUE(IsAcceptableName(good));
    }
}

// Letters, digits and the usual punctuation never lead to a byte that a
// file name on Linux or Windows may not hold; the few that do are listed.
TEST(PieceNamesTest, UsualCharactersStayValidFileNameCharacters) {
    const std::string usual =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -_.()!$%,;=@[]^`{}~";
    for (char c : usual) {
        std::string s(1, c);
        for (int step = 0; step < 300; ++step) {
            NextScrambledName(s);
            ASSERT_TRUE(ValidEverywhere(static_cast<unsigned char>(s[0])))
                << "'" << c << "' after " << step + 1 << " steps";
        }
    }
}

TEST(PieceNamesTest, RingsAreWalkedWhole) {
    EXPECT_EQ(RingLength('0'), 5u);
    EXPECT_EQ(RingLength('1'), 5u);
    EXPECT_EQ(RingLength('A'), 27u);
    EXPECT_EQ(RingLength('a'), 29u);
    // A name with a byte from every ring repeats only after lcm(5, 27, 29)
    // names; a leading space first needs four steps to reach the digits.
    EXPECT_EQ(DistinctScrambledNames("Ab01"), 3915);
    EXPECT_EQ(DistinctScrambledNames(" Ab01"), 3919);
    EXPECT_EQ(DistinctScrambledNames("data"), 29);
    EXPECT_EQ(DistinctScrambledNames(""), 1);
}

TEST(PieceNamesTest, DistinctCountMatchesAWalk) {
    for (const std::string seed : {"x", "Q9", "a b", "\x80", "テスト", "#&'+", "~~~"}) {
        std::set<std::string> seen;
        std::string name = seed;
        while (seen.insert(name).second) NextScrambledName(name);
        EXPECT_EQ(DistinctScrambledNames(seed), static_cast<std::int64_t>(seen.size())) << seed;
    }
}

TEST(PieceNamesTest, WindowsFileNames) {
    for (const char* bad : {"", "a<b", "a>b", "a:b", "a\"b", "a/b", "a\\b", "a|b", "a?b", "a*b",
                            "a\x01", "a\x7f", "ab.", "ab ", "."}) {
        EXPECT_FALSE(IsWindowsFileName(bad)) << bad;
    }
    for (const char* good : {"data1", ".hidden", "my file", "a.b", "名前", "ﾃﾞｰﾀ"}) {
        EXPECT_TRUE(IsWindowsFileName(good)) << good;
    }
}

// The split's names go as far as the first repeat, or the first name that
// Windows, its media or code page 932 could not carry.
TEST(PieceNamesTest, ReachStopsAtRepeatOrUnfitName) {
    struct Case {
        std::string seed;
        std::int64_t usable;
        std::optional<std::string> unfit;
    };
    const Case cases[] = {
        {"data", 29, std::nullopt},
        {"Ab01", 3915, std::nullopt},
        // '#', then '\'', '+' and '/', which names no file anywhere; '&'
        // turns into '*', '*' into a last '.'.
        {"#", 3, std::nullopt},
        {"'", 2, std::nullopt},
        {"+", 1, std::nullopt},
        {"a&b", 1, "e*f"},
        {"x&", 1, "_*"},
        {"", 0, std::nullopt},
        {"a:b", 0, "a:b"},
        {"ab.", 0, "ab."},
        {"a\x1b", 0, "a\x1b"},
        // No CP932 form, or no UTF-8 at all.
        {"😀", 0, "😀"},
        {"\xFC", 0, "\xFC"},
        // 0x83 0x5F: the set file's reader would take its trail for a space.
        {"ダ", 0, "ダ"},
        // 0x82 0xA0 turns into 0x86 0xA4, which CP932 leaves unassigned.
        {"あ", 1, "\x86\xa4"},
    };
    for (const Case& c : cases) {
        const ScrambledReach reach = ReachOfScrambledNames(c.seed);
        EXPECT_EQ(reach.usable, c.usable) << c.seed;
        EXPECT_EQ(reach.unfit, c.unfit) << c.seed;
    }
}

TEST(PieceNamesTest, SequenceGivesNamesInOrder) {
    PieceSequence numbered = PieceSequence::Numbered();
    numbered.Advance();
    EXPECT_EQ(numbered.name(), "data2");
    EXPECT_EQ(numbered.number(), 2);
    PieceSequence scrambled = PieceSequence::Scrambled("abc");
    EXPECT_EQ(scrambled.name(), "abc");
    scrambled.Advance();
    EXPECT_EQ(scrambled.name(), "efg");
}

}  // namespace
}  // namespace cleavix
