// Sets that other splitters make: NAME.001, NAME.002, ..., and what GNU
// split writes, joined into NAME from whichever piece is named, judged by
// their sizes and by a coreutils checksum file beside them.

#include "engine/part_set.h"

#include <functional>
#include <string>

#include "engine/messages.h"
#include "engine/set_verify.h"
#include "engine/sha256.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shell_command.h"

namespace cleavix {
namespace {

using Names = std::vector<std::string>;

const std::string kData = PatternBytes(3500, 7);

class PartSetTest : public EngineFixture {
  public:
    // photo.jpg cut into pieces of 1000: .001, .002 and the short .003.
    void MakeParts(std::size_t total = 2500) {
        for (std::size_t at = 0, n = 1; at < total; at += 1000, ++n)
            WriteBytes(dir / PartName("photo.jpg", static_cast<std::int64_t>(n)),
                       kData.substr(at, std::min<std::size_t>(1000, total - at)));
    }
    std::string SumLine(const std::string& bytes, const std::string& name) {
        return DigestHex(Sha256Of(bytes)) + "  " + name + "\n";
    }
    int JoinParts(const std::string& named = "photo.jpg.001") {
        JobRequest job = JoinJob("", named);
        return Join(job);
    }
    // photo.jpg of `size` bytes cut by GNU split with `options` into pieces
    // "photo.jpg." and a suffix; the source itself gone.
    void SplitWithTool(const std::string& options, std::size_t size = 2500) {
        WriteBytes(dir / "photo.jpg", kData.substr(0, size));
        std::string out;
        ASSERT_EQ(RunIn(dir.path(), "split " + options + " photo.jpg photo.jpg.", &out), 0) << out;
        std::remove((dir / "photo.jpg").c_str());
    }
};

TEST(PartNames, NameAPieceOfAnotherSplittersSet) {
    EXPECT_EQ(PartName("a", 1), "a.001");
    EXPECT_EQ(PartName("a", 999), "a.999");
    EXPECT_EQ(PartName("a", 1000), "a.1000");
    for (const char* name :
         {"a.b.001", "a.002", "a.000", "a.00", "a.0001", "a.1000", "m.mkv.aa", "a.zaaa", "a.abc"}) {
        EXPECT_TRUE(IsFirstPartName(name)) << name;
    }
    // Set files (and renamed ones), names of other files, and forms no
    // splitter writes.
    for (const char* name :
         {"info.set", "auto.bat", "old.set", ".001", ".aa", "a/b.001", "a.1", "a.c", "a.0a", "a.AA",
          "a.sha256", "a001", "a.1234567890123456789", "a.abcdefghijklm"}) {
        EXPECT_FALSE(IsFirstPartName(name)) << name;
    }
}

struct ToolRow {
    const char* what;
    const char* options;  // GNU split's
    std::size_t size;     // of photo.jpg
    const char* named;    // the piece the join is given
};

void PrintTo(const ToolRow& r, std::ostream* os) {
    *os << r.what;
}

class ToolSetTest : public PartSetTest, public ::testing::WithParamInterface<ToolRow> {};

// Every piece the tool wrote, in order, whichever is named; and the joined
// file exactly the source: a set joined from a later piece would come out
// short, or shifted.
TEST_P(ToolSetTest, JoinsWhatSplitWroteFromAnyPiece) {
    const ToolRow& row = GetParam();
    SplitWithTool(row.options, row.size);
    const Names pieces = dir.Names();  // split's names sort in its order
    ASSERT_GT(pieces.size(), 1u);
    for (const std::string& named : {std::string(row.named), pieces.back()}) {
        ASSERT_TRUE(IsFirstPartName(named)) << named;
        const PartSetScan scan = ScanPartSet(files, dir.path(), named);
        EXPECT_TRUE(scan.ok()) << named << ": " << PartSetFaultMessage(scan);
        EXPECT_EQ(scan.names, pieces) << named;
        EXPECT_EQ(scan.joinedName, "photo.jpg");
    }
    EXPECT_TRUE(VerifySet(files, dir / row.named, std::nullopt).JoinsWhole());
    notices.defaultAnswer = false;
    ASSERT_EQ(JoinParts(row.named), 0) << ::testing::PrintToString(Errors());
    EXPECT_EQ(ReadBytes(dir / "photo.jpg"), kData.substr(0, row.size));
    EXPECT_EQ(outcome.pieces, static_cast<std::int64_t>(pieces.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ToolSetTest,
    ::testing::Values(
        ToolRow{"from 000, the second piece named", "-d -a3 -b 1000", 2500, "photo.jpg.001"},
        ToolRow{"from 000, the first named", "-d -a3 -b 1000", 2500, "photo.jpg.000"},
        ToolRow{"from 00 of four digits", "-d -a4 -b 1000", 2500, "photo.jpg.0001"},
        ToolRow{"from 001", "--numeric-suffixes=1 -a3 -b 1000", 2500, "photo.jpg.002"},
        ToolRow{"two digits widening past 89", "-d -b 1", 95, "photo.jpg.40"},
        ToolRow{"two digits fixed up to 99", "-d -a2 -b 1", 100, "photo.jpg.95"},
        ToolRow{"letters", "-b 1000", 2500, "photo.jpg.ab"},
        ToolRow{"letters widening past yz", "-b 1", 660, "photo.jpg.zaab"},
        ToolRow{"two letters fixed up to zz", "-a2 -b 1", 676, "photo.jpg.za"},
        ToolRow{"three letters", "-a3 -b 1000", 2500, "photo.jpg.aab"}),
    [](const ::testing::TestParamInfo<ToolRow>& info) { return RowName(info.param.what); });

struct PartRow {
    const char* what;
    std::function<void(PartSetTest&)> lay;
    int result;
    Names errors;
    Names warnings;  // the notices shown whatever the settings say
    bool joined;     // photo.jpg holds kData's first bytes afterwards
    const char* named = "photo.jpg.001";
};

void PrintTo(const PartRow& r, std::ostream* os) {
    *os << r.what;
}

class PartSetTableTest : public PartSetTest, public ::testing::WithParamInterface<PartRow> {};

TEST_P(PartSetTableTest, JoinsOrRefusesBeforeWritingAnything) {
    const PartRow& row = GetParam();
    row.lay(*this);
    const Names before = dir.Names();
    notices.defaultAnswer = false;
    EXPECT_EQ(JoinParts(row.named), row.result);
    EXPECT_EQ(Errors(), row.errors);
    EXPECT_EQ(notices.TextsOf(NoticeKind::kAlways), row.warnings);
    if (row.joined) {
        EXPECT_EQ(ReadBytes(dir / "photo.jpg"),
                  kData.substr(0, ReadBytes(dir / "photo.jpg").size()));
        EXPECT_GE(ReadBytes(dir / "photo.jpg").size(), 2000u);
    } else {
        EXPECT_EQ(dir.Names(), before);  // nothing written, nothing gone
    }
}

const std::string kMayGoOn3 = std::string(kMsgMayGoOn) + "\nphoto.jpg.004";

INSTANTIATE_TEST_SUITE_P(
    Rows, PartSetTableTest,
    ::testing::Values(
        PartRow{"whole", [](PartSetTest& t) { t.MakeParts(); }, 0, {}, {}, true},
        PartRow{"a gap before a later piece",
                [](PartSetTest& t) {
                    t.MakeParts(3500);
                    std::remove((t.dir / "photo.jpg.003").c_str());
                },
                1,
                {std::string(kMsgPieceMissing) + "\nphoto.jpg.003"},
                {},
                false},
        PartRow{"a larger piece",
                [](PartSetTest& t) {
                    t.MakeParts();
                    WriteBytes(t.dir / "photo.jpg.003", PatternBytes(1001));
                },
                1,
                {std::string(kMsgPieceSizeWrong) + "\nphoto.jpg.003"},
                {},
                false},
        PartRow{"a shorter piece before the last",
                [](PartSetTest& t) {
                    t.MakeParts();
                    WriteBytes(t.dir / "photo.jpg.002", "short");
                },
                1,
                {std::string(kMsgPieceSizeWrong) + "\nphoto.jpg.002"},
                {},
                false},
        PartRow{"a full-size last piece warns",
                [](PartSetTest& t) { t.MakeParts(3000); },
                0,
                {},
                {kMayGoOn3},
                true},
        PartRow{"the pieces' checksums prove a full-size last piece whole",
                [](PartSetTest& t) {
                    t.MakeParts(3000);
                    std::string sums;
                    for (const char* n : {"photo.jpg.001", "photo.jpg.002", "photo.jpg.003"})
                        sums += t.SumLine(ReadBytes(t.dir / n), n);
                    WriteBytes(t.dir / "photo.jpg.sha256", sums);
                },
                0,
                {},
                {},
                true},
        PartRow{"the joined file's checksum in NAME.sha256sum, made in another folder",
                [](PartSetTest& t) {
                    t.MakeParts(3000);
                    WriteBytes(t.dir / "photo.jpg.sha256sum",
                               t.SumLine(kData.substr(0, 3000), "backup/photo.jpg"));
                },
                0,
                {},
                {},
                true},
        PartRow{"a checksum that does not match removes the joined file",
                [](PartSetTest& t) {
                    t.MakeParts();
                    WriteBytes(t.dir / "photo.jpg.sha256", t.SumLine("other", "photo.jpg"));
                },
                1,
                {std::string(kMsgPieceDamaged) + "\nphoto.jpg\n" + kMsgPiecesKept},
                {},
                false},
        PartRow{"a piece's checksum that does not match",
                [](PartSetTest& t) {
                    t.MakeParts();
                    std::string sums;
                    for (const char* n : {"photo.jpg.001", "photo.jpg.002", "photo.jpg.003"})
                        sums += t.SumLine(ReadBytes(t.dir / n), n);
                    WriteBytes(t.dir / "photo.jpg.sha256", sums);
                    WriteBytes(t.dir / "photo.jpg.002", PatternBytes(1000, 1));
                },
                1,
                {std::string(kMsgPieceDamaged) + "\nphoto.jpg.002\n" + kMsgPiecesKept},
                {},
                false},
        PartRow{"a checksum file that names only some pieces",
                [](PartSetTest& t) {
                    t.MakeParts();
                    WriteBytes(t.dir / "photo.jpg.sha256",
                               t.SumLine(ReadBytes(t.dir / "photo.jpg.001"), "photo.jpg.001"));
                },
                1,
                {std::string(kMsgChecksumDiffers) + "\nphoto.jpg.sha256"},
                {},
                false},
        PartRow{"the first of the letters missing",
                [](PartSetTest& t) {
                    t.SplitWithTool("-b 1000");
                    std::remove((t.dir / "photo.jpg.aa").c_str());
                },
                1,
                {std::string(kMsgPieceMissing) + "\nphoto.jpg.aa"},
                {},
                false,
                "photo.jpg.ab"},
        PartRow{"a gap before the widened names",
                [](PartSetTest& t) {
                    t.SplitWithTool("-d -b 1", 95);
                    std::remove((t.dir / "photo.jpg.89").c_str());
                },
                1,
                {std::string(kMsgPieceMissing) + "\nphoto.jpg.89"},
                {},
                false,
                "photo.jpg.00"},
        PartRow{"a full-size last letter piece warns with the next name",
                [](PartSetTest& t) { t.SplitWithTool("-b 1000", 3000); },
                0,
                {},
                {std::string(kMsgMayGoOn) + "\nphoto.jpg.ad"},
                true,
                "photo.jpg.ac"},
        PartRow{"sha256sum's lines for the letter pieces prove them whole",
                [](PartSetTest& t) {
                    t.SplitWithTool("-b 1000", 3000);
                    std::string out;
                    ASSERT_EQ(
                        RunIn(t.dir.path(), "sha256sum photo.jpg.a? > photo.jpg.sha256", &out), 0);
                },
                0,
                {},
                {},
                true,
                "photo.jpg.ab"},
        PartRow{"an existing joined file stays",
                [](PartSetTest& t) {
                    t.MakeParts();
                    WriteBytes(t.dir / "photo.jpg", "mine");
                },
                1,
                {kMsgCannotCreate},
                {},
                false}),
    [](const ::testing::TestParamInfo<PartRow>& info) { return RowName(info.param.what); });

TEST_F(PartSetTest, PieceOneThousandFollowsNineHundredNinetyNine) {
    const std::string data = PatternBytes(1001, 3);
    for (std::int64_t n = 1; n <= 1001; ++n)
        WriteBytes(dir / PartName("many", n), data.substr(static_cast<std::size_t>(n - 1), 1));
    notices.answers = {true};
    JobRequest job = JoinJob("", "many.001");
    ASSERT_EQ(Join(job), 0);
    EXPECT_EQ(ReadBytes(dir / "many"), data);
    EXPECT_EQ(outcome.pieces, 1001);
    // Deletion takes the pieces and leaves nothing of the set.
    EXPECT_EQ(dir.Names(), Names{"many"});
}

TEST_F(PartSetTest, VerifyReportsTheSameFaultsAndTheWarning) {
    MakeParts(3000);
    VerifyReport report = VerifySet(files, dir / "photo.jpg.001", std::nullopt);
    EXPECT_TRUE(report.JoinsWhole());
    EXPECT_TRUE(report.mayGoOn);
    EXPECT_EQ(report.nextPiece, "photo.jpg.004");
    EXPECT_EQ(report.pieces, 3);

    WriteBytes(dir / "photo.jpg.sha256", SumLine("other", "photo.jpg"));
    report = VerifySet(files, dir / "photo.jpg.001", std::nullopt);
    EXPECT_FALSE(report.JoinsWhole());
    EXPECT_EQ(report.checksumFile, "photo.jpg.sha256");
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].fault, PieceFault::kDigestMismatch);

    std::remove((dir / "photo.jpg.002").c_str());
    report = VerifySet(files, dir / "photo.jpg.001", std::nullopt);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].fault, PieceFault::kMissing);
    EXPECT_EQ(report.problems[0].name, "photo.jpg.002");
}

}  // namespace
}  // namespace cleavix
