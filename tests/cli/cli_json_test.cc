// --json: the end of a split, a join or a verify as one document on
// standard output.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/job_summary.h"
#include "engine/sha256.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

TEST(JsonStringTest, EscapesWhatJsonCannotHoldAsItIs) {
    const std::pair<std::string, std::string> cases[] = {
        {"data1", "\"data1\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nfeed\ttab\x01", "\"line\\u000afeed\\u0009tab\\u0001\""},
        {"\xe6\x97\xa5\xe6\x9c\xac", "\"\xe6\x97\xa5\xe6\x9c\xac\""},  // UTF-8 stays
        {"\x93\xfa", "\"\xef\xbf\xbd\xef\xbf\xbd\""},                  // CP932 bytes do not
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},                  // nor an overlong '/'
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // nor a surrogate
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json);
}

class CliJsonTest : public CliRunTest {
  protected:
    void SetUp() override { WriteCliSettings(scratch_.path(), kDirectSplitSettings); }
    std::string PieceJson(const std::string& name) {
        const std::string bytes = ReadBytes(job_ / name);
        return "{\"name\":\"" + name + "\",\"size\":" + std::to_string(bytes.size()) +
               ",\"sha256\":\"" + DigestHex(Sha256Of(bytes)) + "\"}";
    }
};

TEST_F(CliJsonTest, SplitJoinAndVerifyDescribeTheSet) {
    WriteBytes(job_ / "f", PatternBytes(2500));
    const CliRun split = Run({"split", "-q", "--json", "-s", "1", job_ / "f"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    const std::string pieces =
        "[" + PieceJson("data1") + "," + PieceJson("data2") + "," + PieceJson("data3") + "]";
    std::string folder = job_.path();
    if (folder.back() != '/') folder += '/';
    EXPECT_EQ(split.out, "{\"command\":\"split\",\"status\":0,\"folder\":\"" + folder +
                             "\",\"checksum_file\":true,\"piece_size\":1000,\"joined_size\":2500,"
                             "\"pieces\":" +
                             pieces + ",\"volumes\":[],\"rebuilt\":[]}\n");

    std::remove((job_ / "data3").c_str());
    const CliRun verify = Run({"verify", "--json", job_ / "info.set"});
    EXPECT_EQ(verify.exitCode, 4);
    EXPECT_EQ(verify.out.rfind("{\"command\":\"verify\",\"status\":4,", 0), 0u) << verify.out;
    EXPECT_NE(verify.out.find("\"whole\":false,\"checksum\":\"checked\",\"password\":\"not-"
                              "encrypted\",\"piece_count\":3,\"problems\":[{\"number\":3,\"name\":"
                              "\"data3\",\"fault\":\"missing\"}],\"recovery\":{\"volumes\":0,"
                              "\"intact\":0,\"short\":1}"),
              std::string::npos)
        << verify.out;
    EXPECT_NE(verify.out.find("{\"name\":\"data3\",\"size\":null,"), std::string::npos);

    // A failed join still ends with its document, of the set as it was.
    const CliRun join = Run({"join", "--json", "-k", job_ / "info.set"});
    EXPECT_EQ(join.exitCode, 4);
    EXPECT_EQ(join.out.rfind("{\"command\":\"join\",\"status\":4,", 0), 0u) << join.out;
    EXPECT_NE(join.out.find(",\"rebuilt\":[],\"joined\":{\"name\":\"f\",\"size\":null,"),
              std::string::npos)
        << join.out;
}

TEST_F(CliJsonTest, AJoinNamesWhatItRebuiltAndTheFileItMade) {
    WriteBytes(job_ / "f", PatternBytes(2500));
    ASSERT_EQ(Run({"split", "-q", "-s", "1", "-r", "1", job_ / "f"}).exitCode, 0);
    std::remove((job_ / "f").c_str());
    std::remove((job_ / "data2").c_str());
    const CliRun join = Run({"join", "--json", "-qk", job_ / "info.set"});
    ASSERT_EQ(join.exitCode, 0) << join.err;
    EXPECT_NE(join.out.find(",\"rebuilt\":[\"data2\"],\"joined\":{\"name\":\"f\",\"size\":2500,"
                            "\"sha256\":null}}\n"),
              std::string::npos)
        << join.out;
    EXPECT_NE(join.out.find("\"volumes\":[{\"name\":\"info.vol00+01.par2\""), std::string::npos)
        << join.out;
}

// An age set stores NAME.age; the join names the file it deciphered, or
// the age file it kept.
TEST_F(CliJsonTest, AnAgeJoinNamesTheFileItMade) {
    WriteBytes(scratch_ / "pw", "secret\n");
    WriteBytes(job_ / "f", PatternBytes(2500));
    ASSERT_EQ(Run({"split", "-q", "-s", "1", "--work-factor", "10", "--password-file",
                   scratch_ / "pw", job_ / "f"})
                  .exitCode,
              0);
    std::remove((job_ / "f").c_str());
    const CliRun kept = Run({"join", "--json", "-qk", "--keep-encrypted", job_ / "info.set"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    const std::string sealedSize = std::to_string(ReadBytes(job_ / "f.age").size());
    EXPECT_NE(kept.out.find(",\"joined\":{\"name\":\"f.age\",\"size\":" + sealedSize + ","),
              std::string::npos)
        << kept.out;
    const CliRun opened =
        Run({"join", "--json", "-qk", "--password-file", scratch_ / "pw", job_ / "info.set"});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    EXPECT_NE(opened.out.find(",\"joined\":{\"name\":\"f\",\"size\":2500,"), std::string::npos)
        << opened.out;
}

TEST_F(CliJsonTest, RefusedWhereStandardOutputOrTheMediaAreTaken) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"join", "--json", "--stdout", "s"},
          {"join", "--json", "--from-media", "-o", "d", "s"},
          {"split", "--json", "-s", "1", "--floppy", "f"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace cleavix::cli
