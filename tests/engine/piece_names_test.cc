#include "engine/piece_names.h"

#include <gtest/gtest.h>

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
    // These four reach '/' or '*' within three steps.
    EXPECT_EQ(UsableScrambledNames("#", 100), 3);
    EXPECT_EQ(UsableScrambledNames("'", 100), 2);
    EXPECT_EQ(UsableScrambledNames("+", 100), 1);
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

TEST(PieceNamesTest, UsableNamesStopAtRepeatOrInvalidName) {
    EXPECT_EQ(UsableScrambledNames("data", 1000), 29);
    EXPECT_EQ(UsableScrambledNames("data", 10), 10);
    EXPECT_EQ(UsableScrambledNames("", 10), 0);
    EXPECT_EQ(UsableScrambledNames("a/b", 10), 0);
    // 0xFC turns into a zero byte at once: the second name is empty.
    EXPECT_EQ(UsableScrambledNames("\xFC", 10), 1);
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
