// `cleavix-cli verify` on a set damaged row by row: the lines it prints and
// its exit status, and that it changes nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/args.h"
#include "engine/checksum_file.h"
#include "engine/password_check.h"
#include "engine/sha256.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

class CliVerifyTest : public CliRunTest {
  public:
    // f, 2500 bytes, split encrypted into pieces of 1000 with the password
    // "right", and the checksum file of those pieces.
    void SetUp() override {
        WriteCliSettings(scratch_.path(), kDirectSplitSettings);
        WriteBytes(job_ / "f", PatternBytes(2500, 4));
        ASSERT_EQ(Run({"split", "--size", "1", "--cipher", "keystream", "--password-file", "-",
                       job_ / "f"},
                      "right\n")
                      .exitCode,
                  0);
        std::remove((job_ / "f").c_str());
        ChecksumRecord r;
        r.pieceSize = 1000;
        r.joinedSize = 2500;
        for (const char* name : {"data1", "data2", "data3"}) {
            r.pieces.push_back({name, Sha256Of(ReadBytes(job_ / name))});
        }
        r.password = MakePasswordCheck("right");
        WriteBytes(job_ / kChecksumFileName, BuildChecksumText(r));
    }
    TempFolder& folder() { return job_; }
};

struct VerifyRow {
    const char* what;
    std::function<void(CliVerifyTest&)> damage;
    std::string password;  // empty: none given
    int exitCode;
    std::string out;  // "SET" stands for the set file's path
};

void PrintTo(const VerifyRow& r, std::ostream* os) {
    *os << r.what;
}

class CliVerifyTableTest : public CliVerifyTest, public ::testing::WithParamInterface<VerifyRow> {};

TEST_P(CliVerifyTableTest, PrintsEachProblemAndTheSummary) {
    const VerifyRow& row = GetParam();
    row.damage(*this);
    const std::vector<std::string> before = job_.Names();
    std::vector<std::string> args{"verify"};
    if (!row.password.empty()) args.insert(args.end(), {"--password-file", "-"});
    args.push_back(job_ / "info.set");
    const CliRun run = Run(args, row.password + "\n");
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    std::string expected = row.out;
    for (std::size_t at; (at = expected.find("SET")) != std::string::npos;) {
        expected.replace(at, 3, job_ / "info.set");
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(job_.Names(), before);
}

const char* const kWhole = "SET: 3 pieces, checked against info.sha256: the set joins whole\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, CliVerifyTableTest,
    ::testing::Values(
        VerifyRow{"intact, no password", [](CliVerifyTest&) {}, "", 0,
                  std::string("password: not checked (give --password-file or --ask-password)\n") +
                      kWhole},
        VerifyRow{"intact, the password", [](CliVerifyTest&) {}, "right", 0,
                  std::string("password: matches\n") + kWhole},
        VerifyRow{"a wrong password", [](CliVerifyTest&) {}, "wrong", 1,
                  "password: wrong\n"
                  "SET: 3 pieces, checked against info.sha256: it does not join\n"},
        VerifyRow{"a flipped byte and a missing piece",
                  [](CliVerifyTest& t) {
                      std::string b = ReadBytes(t.folder() / "data2");
                      b[7] ^= 0x20;
                      WriteBytes(t.folder() / "data2", b);
                      std::remove((t.folder() / "data3").c_str());
                  },
                  "right", 4,
                  "data2: does not match its checksum\n"
                  "data3: missing\n"
                  "password: matches\n"
                  "SET: 3 pieces, checked against info.sha256: 2 pieces missing or damaged\n"},
        VerifyRow{"a truncated piece",
                  [](CliVerifyTest& t) {
                      WriteBytes(t.folder() / "data1", ReadBytes(t.folder() / "data1").substr(1));
                  },
                  "", 4,
                  "data1: wrong size\n"
                  "password: not checked (give --password-file or --ask-password)\n"
                  "SET: 3 pieces, checked against info.sha256: 1 piece missing or damaged\n"},
        VerifyRow{"no checksum file",
                  [](CliVerifyTest& t) { std::remove((t.folder() / kChecksumFileName).c_str()); },
                  "right", 0,
                  "password: cannot be checked without info.sha256\n"
                  "SET: 3 pieces, by their sizes (no info.sha256): the set joins whole\n"},
        VerifyRow{"no checksum file and the last piece missing",
                  [](CliVerifyTest& t) {
                      std::remove((t.folder() / kChecksumFileName).c_str());
                      std::remove((t.folder() / "data3").c_str());
                  },
                  "", 4,
                  "data3: missing\n"
                  "password: cannot be checked without info.sha256\n"
                  "SET: 2 pieces, by their sizes (no info.sha256): 1 piece missing or damaged\n"},
        VerifyRow{"an edited checksum file",
                  [](CliVerifyTest& t) {
                      std::string b = ReadBytes(t.folder() / kChecksumFileName);
                      // The count the sizes deny, found at the last size line.
                      b.replace(b.find("# pieces 3"), 10, "# pieces 4");
                      WriteBytes(t.folder() / kChecksumFileName, b);
                  },
                  "", 4,
                  "info.sha256: damaged (line 4)\n"
                  "SET: 0 pieces, not checked: it does not join\n"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(CliVerifyTest, UsageErrorsExitTwo) {
    EXPECT_EQ(Run({"verify"}).exitCode, 2);
    EXPECT_EQ(Run({"verify", "--keep", job_ / "info.set"}).exitCode, 2);
    EXPECT_EQ(Run({"verify", job_ / "info.set", job_ / "info.set"}).exitCode, 2);
}

}  // namespace
}  // namespace cleavix::cli

namespace cleavix::cli {
namespace {

// A plain set of five pieces with two recovery volumes: verify counts the
// intact volumes against the pieces that would need rebuilding.
class CliVerifyRecoveryTest : public CliRunTest {
  public:
    void SetUp() override {
        WriteCliSettings(scratch_.path(), kDirectSplitSettings);
        WriteBytes(job_ / "f", PatternBytes(4500, 6));
        ASSERT_EQ(Run({"split", "--size", "1", "--recovery", "2", job_ / "f"}).exitCode, 0);
    }
};

TEST_F(CliVerifyRecoveryTest, SaysWhetherTheVolumesSuffice) {
    const std::string set = job_ / "info.set";
    std::remove((job_ / "data2").c_str());
    WriteBytes(job_ / "data4", "changed");
    CliRun run = Run({"verify", set});
    EXPECT_EQ(run.exitCode, 3);  // damaged, and the volumes suffice
    EXPECT_EQ(run.out,
              "data2: missing\n"
              "data4: wrong size\n"
              "recovery: 2 of 2 volumes intact, enough to rebuild the missing and "
              "damaged pieces\n" +
                  set +
                  ": 5 pieces, checked against info.sha256: 2 pieces missing or "
                  "damaged\n");
    // A piece of its size whose bytes changed counts as well.
    std::string first = ReadBytes(job_ / "data1");
    first[10] ^= 0x01;
    WriteBytes(job_ / "data1", first);
    WriteBytes(job_ / "info.vol01+01.par2", "damaged");
    run = Run({"verify", set});
    EXPECT_EQ(run.exitCode, 4);  // damaged beyond them
    EXPECT_NE(run.out.find("recovery: 1 of 2 volumes intact, 2 more would be needed to rebuild "
                           "them\n"),
              std::string::npos)
        << run.out;
}

// The status of a failed join tells a set its volumes can mend (which a
// join that could not write its file leaves as it was) from one they
// cannot, as verify does.
TEST_F(CliVerifyRecoveryTest, JoinStatusSaysWhetherTheSetCanBeRebuilt) {
    const std::string set = job_ / "info.set";
    const CliRun whole = Run({"verify", set});
    EXPECT_EQ(whole.exitCode, 0) << whole.out;
    std::remove((job_ / "data2").c_str());
    const CliRun rebuildable = Run({"join", "--verify-first", "--keep", set});
    EXPECT_EQ(rebuildable.exitCode, 3) << rebuildable.err;
    std::remove((job_ / "data3").c_str());
    std::remove((job_ / "data4").c_str());
    const CliRun lost = Run({"join", "--keep", "-o", job_ / "out-missing", set});
    EXPECT_EQ(lost.exitCode, 2) << lost.err;  // no such folder: a usage error still
    const CliRun beyond = Run({"join", "--keep", set});
    EXPECT_EQ(beyond.exitCode, 4) << beyond.err;
    // Nothing to do with damage: the set file is not there.
    EXPECT_EQ(Run({"verify", job_ / "none.set"}).exitCode, 1);
    EXPECT_EQ(Run({"join", "--keep", job_ / "none.set"}).exitCode, 1);
}

// A count over the pieces is refused, naming them, and writes nothing; the
// pieces' own count and a share are taken.
TEST_F(CliRunTest, RecoveryOverThePiecesIsRefused) {
    WriteCliSettings(scratch_.path(), kDirectSplitSettings);
    WriteBytes(job_ / "f", PatternBytes(2500, 6));  // 3 pieces of 1 KB
    const CliRun over = Run({"split", "--size", "1", "--recovery", "4", job_ / "f"});
    EXPECT_EQ(over.exitCode, 2);
    EXPECT_NE(over.err.find("--recovery 4 asks for more volumes than the 3 pieces"),
              std::string::npos)
        << over.err;
    EXPECT_FALSE(FileExists(job_ / "data1"));
    EXPECT_EQ(Run({"split", "--size", "1", "--recovery", "3", job_ / "f"}).exitCode, 0);
    EXPECT_TRUE(FileExists(job_ / "info.vol02+01.par2"));
}

TEST(CliRecoveryArgs, CountOrShare) {
    for (const char* bad : {"x", "-1", "101%", "32769", "%", "5%%"}) {
        const ParseResult parsed = ParseArgs({"split", "--size", "1", "--recovery", bad, "f"});
        EXPECT_FALSE(parsed.ok) << bad;
    }
    EXPECT_FALSE(ParseArgs({"split", "--size", "1", "--recovery", "1", "--name", "n", "-"}).ok);
    ParseResult parsed = ParseArgs({"split", "--size", "1", "--recovery", "10%", "f"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.recovery.value, 10);
    EXPECT_TRUE(parsed.options.recovery.percent);
    parsed = ParseArgs({"split", "--size", "1", "--recovery=3", "f"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.recovery.value, 3);
    EXPECT_FALSE(parsed.options.recovery.percent);
}

}  // namespace
}  // namespace cleavix::cli
