// The set text and the batch, byte for byte, and the names that cross to
// and from Windows.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/batch_file.h"
#include "engine/name_encoding.h"
#include "engine/set_file.h"

namespace cleavix {
namespace {

struct ParseCase {
    std::string text;
    SetFileRecord expected;
};

class ParseSetTextTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSetTextTest, FillsTheRecordByTokenPosition) {
    // A record with values of its own shows which fields the text left.
    SetFileRecord record{"old", "oldseed", 0, 0, 0};
    ParseSetText(GetParam().text, record);
    const SetFileRecord& e = GetParam().expected;
    EXPECT_EQ(record.fileName, e.fileName);
    EXPECT_EQ(record.seedName, e.seedName);
    EXPECT_EQ(record.numberedNames, e.numberedNames);
    EXPECT_EQ(record.noPassword, e.noPassword);
    EXPECT_EQ(record.nameHadNoSpaces, e.nameHadNoSpaces);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseSetTextTest,
    ::testing::Values(ParseCase{"report_2000.doc no 1 1 0", {"report_2000.doc", "no", 1, 1, 0}},
                      ParseCase{"data_lha.lzh abc 0 0 1", {"data_lha.lzh", "abc", 0, 0, 1}},
                      // An editor's line break after the last field does no harm.
                      ParseCase{"a b 1 1 1\r\n", {"a", "b", 1, 1, 1}},
                      // More than five fields: the last decides the last flag.
                      ParseCase{"a b 1 1 1 x 0", {"a", "b", 1, 1, 0}},
                      // Four fields: the fourth goes to the last flag.
                      ParseCase{"a b 1 1", {"a", "b", 1, 0, 1}},
                      ParseCase{"1", {"old", "oldseed", 0, 0, 1}},
                      // Two spaces make an empty token that takes a place.
                      ParseCase{"a  1 1 1", {"a", "", 1, 1, 1}},
                      // A trailing space leaves an empty last token, which changes nothing.
                      ParseCase{"a b 1 1 1 ", {"a", "b", 1, 1, 1}},
                      ParseCase{"a b x 1 y", {"a", "b", 0, 1, 0}},
                      ParseCase{std::string("na\0me se\0ed 1 1 1", 17), {"na", "se", 1, 1, 1}},
                      ParseCase{"", {"old", "oldseed", 0, 0, 0}}));

TEST(SetTextTest, BuildsTheFiveFields) {
    EXPECT_EQ(BuildSetText({"report_2000.doc", "no", 1, 1, 0}), "report_2000.doc no 1 1 0");
    EXPECT_EQ(BuildSetText({"data_lha.lzh", "abc", 0, 0, 1}), "data_lha.lzh abc 0 0 1");
}

TEST(BatchTest, SingleLineWhileItFits) {
    EXPECT_EQ(BuildBatchText(3, "report_2000.doc"), "copy /b data1+data2+data3 report_2000.doc");
    EXPECT_EQ(BuildBatchText(1, "a.bin"), "copy /b data1 a.bin");
}

TEST(BatchTest, NamesTheInterpreterWouldMisreadAreQuoted) {
    EXPECT_EQ(BuildBatchText(1, "a&b+c.txt"), "copy /b data1 \"a&b+c.txt\"");
    EXPECT_EQ(BuildBatchText(1, "100%_done"), "copy /b data1 \"100%%_done\"");
    // Japanese names are written in the receiving system's code page.
    EXPECT_EQ(BuildBatchText(1, "テスト"), "copy /b data1 \"\x83\x65\x83\x58\x83\x67\"");
    EXPECT_TRUE(CanNameInBatch("a&b"));
    EXPECT_FALSE(CanNameInBatch("say\"hi\""));
    EXPECT_FALSE(CanNameInBatch("line\nbreak"));
}

// Runs the batch as the interpreter's "copy /b" would: a line with a
// destination makes it from the sources; a line without one appends the
// further sources to the first.
std::string RunBatch(const std::string& batch, std::size_t lineLimit) {
    std::map<std::string, std::string> files;
    std::string result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = batch.find("\r\n", start);
        const std::string line = batch.substr(start, end - start);
        EXPECT_LE(line.size(), lineLimit);
        EXPECT_EQ(line.rfind("copy /b ", 0), 0u);
        std::string args = line.substr(8);
        const std::size_t space = args.find(' ');
        std::string sources = args.substr(0, space);
        std::stringstream parts(sources);
        std::string part;
        std::string joined;
        std::getline(parts, part, '+');
        const std::string first = part;
        joined = part.rfind("data", 0) == 0 ? "<" + part + ">" : files[part];
        while (std::getline(parts, part, '+')) joined += "<" + part + ">";
        files[space == std::string::npos ? first : args.substr(space + 1)] = joined;
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return files["out.bin"];
}

TEST(BatchTest, LongSetsSpreadOverLinesThatAppend) {
    for (const std::int64_t pieces : {1, 2, 200, 401, 5000}) {
        for (const std::size_t limit : {kBatchLineLimit, std::size_t{40}}) {
            const std::string batch = BuildBatchText(pieces, "out.bin", limit);
            std::string expected;
            std::string single = "copy /b data1";
            for (std::int64_t n = 1; n <= pieces; ++n) {
                expected += "<data" + std::to_string(n) + ">";
                if (n > 1) single += "+data" + std::to_string(n);
            }
            single += " out.bin";
            EXPECT_EQ(RunBatch(batch, limit), expected) << pieces << " pieces, limit " << limit;
            // The one-line form whenever it fits.
            EXPECT_EQ(batch == single, single.size() <= limit) << pieces << " pieces";
        }
    }
}

TEST(NameEncodingTest, Utf8Validity) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("ファイル"));
    EXPECT_FALSE(IsValidUtf8("\x83\x65"));      // CP932 テ
    EXPECT_FALSE(IsValidUtf8("\xE3\x83"));      // cut short
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong '/'
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
}

TEST(NameEncodingTest, SetFileNamesFromWindowsAreConverted) {
    EXPECT_EQ(NameFromSetFile("\x83\x65\x83\x58\x83\x67.txt"), "テスト.txt");
    EXPECT_EQ(NameFromSetFile("テスト.txt"), "テスト.txt");
    // Neither UTF-8 nor CP932: kept as it is.
    EXPECT_EQ(NameFromSetFile("\x80\xFF"), "\x80\xFF");
    EXPECT_EQ(NameForWindows("テスト"), "\x83\x65\x83\x58\x83\x67");
    EXPECT_EQ(NameForWindows("😀"), "😀");
}

// What the split writes reads back as the pieces it copies and the name's
// bytes as written.
TEST(BatchTest, ReadsBackWhatItWrites) {
    for (const std::int64_t pieces : {1, 3, 400}) {
        for (const char* name : {"a.bin", "a&b+c.txt", "100%_done", "テスト"}) {
            for (const std::size_t limit : {kBatchLineLimit, std::size_t{40}}) {
                const std::optional<BatchSet> read =
                    ParseBatchText(BuildBatchText(pieces, name, limit));
                ASSERT_TRUE(read) << pieces << " " << name << " " << limit;
                EXPECT_EQ(read->pieces, pieces);
                EXPECT_EQ(read->targetName, NameForWindows(name));
            }
        }
    }
    // The program on Windows quoted nothing.
    const std::optional<BatchSet> bare = ParseBatchText("copy /b data1+data2 a&b%.txt");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->targetName, "a&b%.txt");
}

TEST(BatchTest, RefusesWhatNoSplitWrites) {
    for (const char* text : {
             "",
             "copy /b data1",
             "copy /b data1 ",
             "COPY /B data1 a",
             "copy /b data2 a",
             "copy /b data1+data3 a",
             "copy /b data1+data1 a",
             "copy /b data1+ a",
             "copy /b ../data1 a",
             "copy /b data1 a b",
             "copy /b data1 \"a\"b\"",
             "copy /b data1 \"50%\"",
             "copy /b data1 \"\"",
             "copy /b data1 \"a\tb\"",
             "copy /b data1 a\r\n",
             "copy /b data1 a\ndel a",
             "copy /b data1 a\r\ndel a",
             "copy /b data1 a\r\ncopy /b b+data2",
             "copy /b data1 a\r\ncopy /b a+data3",
             "copy /b data1 a\r\ncopy /b a",
         }) {
        EXPECT_FALSE(ParseBatchText(text)) << text;
    }
}

}  // namespace
}  // namespace cleavix
