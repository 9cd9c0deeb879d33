// Encrypted splits of the built cleavix-cli into an age stream: the pieces
// joined by cat are an age file that Debian's age opens with the password,
// from a file or a pipe, whatever the names and volumes; and the keystream
// is still there for the sets older copies join.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/checksum_file.h"
#include "engine/set_file.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/terminal_program.h"

namespace cleavix::cli {
namespace {

constexpr const char* kPassword = "split word";

class CliAgeTest : public CliRunTest {
  protected:
    void SetUp() override {
        WriteCliSettings(scratch_.path(), kDirectSplitSettings);
        WriteBytes(scratch_ / "pw", std::string(kPassword) + "\n");
    }
    CliRun Shell(std::string command) {
        for (std::size_t at; (at = command.find("CLI")) != std::string::npos;)
            command.replace(at, 3, CLEAVIX_CLI_PATH);
        return RunCliAt("/bin/sh", {"-c", "cd '" + job_.path() + "' && " + command},
                        scratch_.path(), "", 120);
    }
    // The pieces the checksum file lists, joined by cat as a user would,
    // then opened by age with the password: what it gives, or why not.
    std::string CatAndDecrypt(const std::string& ageName) {
        const ChecksumParse sums = ParseChecksumText(ReadBytes(job_ / kChecksumFileName));
        EXPECT_TRUE(sums.ok());
        std::string names;
        for (const PieceDigest& piece : sums.record.pieces) names += " '" + piece.name + "'";
        const CliRun joined = Shell("cat" + names + " > '" + ageName + "'");
        EXPECT_EQ(joined.exitCode, 0) << joined.err;
        return Decrypt(ageName);
    }
    std::string Decrypt(const std::string& ageName) {
        // age opens its output only once it has a byte to write.
        const std::string out = scratch_ / "opened";
        WriteBytes(out, "");
        TerminalProgram age({AGE_PROGRAM_PATH, "-d", "-o", out, job_ / ageName});
        if (!age.WaitFor("passphrase")) return "age asked nothing: " + age.screen();
        age.Type(std::string(kPassword) + "\n");
        if (age.Finish() != 0) return "age refused: " + age.screen();
        return ReadBytes(out);
    }
};

TEST_F(CliAgeTest, CatOfThePiecesIsAnAgeFile) {
    struct Case {
        const char* what;
        std::int64_t size;
        std::string options;
        bool piped = false;
    };
    const Case cases[] = {
        {"pieces ending inside chunks", 300'000, "--size 70000B --work-factor 10"},
        {"empty file", 0, "--size 1 --work-factor 10"},
        {"from a pipe", 200'000, "--size 50000B --work-factor 10", true},
        {"scrambled names and volumes", 250'000,
         "--size 60000B --work-factor 10 --scramble abc --recovery 2"},
        {"age's own work factor", 1000, "--size 1"},
    };
    for (const Case& c : cases) {
        for (const std::string& name : job_.Names()) std::remove((job_ / name).c_str());
        const std::string original = PatternBytes(c.size, 21);
        WriteBytes(scratch_ / "src.bin", original);
        const std::string password = " --password-file '" + scratch_ / "pw" + "' ";
        const CliRun split = c.piped ? Shell("cat '" + scratch_ / "src.bin" + "' | CLI split " +
                                             c.options + password + "--name src.bin -")
                                     : Shell("CLI split " + c.options + password + "'" +
                                             scratch_ / "src.bin" + "' --output-dir .");
        ASSERT_EQ(split.exitCode, 0) << c.what << split.err;
        SetFileRecord set;
        ParseSetText(ReadBytes(job_ / kSetFileName), set);
        EXPECT_EQ(set.fileName, "src.bin.age") << c.what;
        EXPECT_TRUE(set.noPassword) << c.what;
        const std::string opened = CatAndDecrypt("src.bin.age");
        EXPECT_TRUE(opened == original) << c.what << ": " << opened.size() << " bytes";
    }
}

// Several files are packed first; the archive is what the stream holds.
TEST_F(CliAgeTest, AnArchiveOfSeveralFilesIsSealedWhole) {
    WriteBytes(scratch_ / "a.txt", PatternBytes(90'000, 23));
    WriteBytes(scratch_ / "b.txt", "b");
    const CliRun split =
        Run({"split", "--size", "40000B", "--work-factor", "10", "--password-file", scratch_ / "pw",
             "--output-dir", job_.path(), scratch_ / "a.txt", scratch_ / "b.txt"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    SetFileRecord set;
    ParseSetText(ReadBytes(job_ / kSetFileName), set);
    EXPECT_EQ(set.fileName, "data_lha.lzh.age");
    const ChecksumParse sums = ParseChecksumText(ReadBytes(job_ / kChecksumFileName));
    EXPECT_EQ(sums.record.agePlainName, "data_lha.lzh");
    WriteBytes(scratch_ / "opened.lzh", CatAndDecrypt("data_lha.lzh.age"));
    TempFolder unpacked;
    const CliRun x = RunCliAt(CLEAVIX_LHA_PATH, {"x", scratch_ / "opened.lzh", unpacked.path()},
                              scratch_.path());
    ASSERT_EQ(x.exitCode, 0) << x.err;
    EXPECT_TRUE(ReadBytes(unpacked / "a.txt") == PatternBytes(90'000, 23));
    EXPECT_EQ(ReadBytes(unpacked / "b.txt"), "b");
}

// The shell script joins the pieces with cat into the age file.
TEST_F(CliAgeTest, TheScriptJoinsTheAgeFile) {
    const std::string original = PatternBytes(150'000, 24);
    WriteBytes(job_ / "src.bin", original);
    const CliRun split = Run({"split", "--size", "60000B", "--script", "--work-factor", "10",
                              "--password-file", scratch_ / "pw", job_ / "src.bin"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    const CliRun script = Shell("sh auto.sh");
    ASSERT_EQ(script.exitCode, 0) << script.out << script.err;
    EXPECT_TRUE(Decrypt("src.bin.age") == original);
}

// The sizes of data1, data2, ... in job_, and the folder emptied for the
// next case.
std::vector<std::int64_t> TakePieceSizes(TempFolder& job) {
    std::vector<std::int64_t> sizes;
    for (int i = 1; FileExists(job / ("data" + std::to_string(i))); ++i)
        sizes.push_back(
            static_cast<std::int64_t>(ReadBytes(job / ("data" + std::to_string(i))).size()));
    for (const std::string& name : job.Names()) std::remove((job / name).c_str());
    return sizes;
}

// A split's arguments with its cipher and the password; the age cipher at
// a quick work factor.
std::vector<std::string> SplitArgs(std::vector<std::string> args, const std::string& cipher,
                                   const std::string& passwordFile) {
    for (const std::string& more :
         {std::string("--cipher"), cipher, std::string("--password-file"), passwordFile})
        args.push_back(more);
    if (cipher == "age") args.insert(args.end(), {"--work-factor", "10"});
    return args;
}

// The stream at work factor 10 is the file and 182 bytes while it is one
// chunk: with pieces of 1,000 bytes, a file of 2,817 bytes fills three and
// one of 2,819 spills into a fourth, which the keystream's pieces do not.
TEST_F(CliAgeTest, VolumesOverThePiecesCountTheStream) {
    const struct {
        std::int64_t bytes;
        const char* cipher;
        std::int64_t pieces;
    } cases[] = {{2817, "age", 3}, {2819, "age", 4}, {2819, "keystream", 3}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.bytes) + " " + c.cipher;
        WriteBytes(job_ / "f.bin", PatternBytes(c.bytes, 3));
        const auto split = [&](std::int64_t volumes) {
            return Run(SplitArgs({"split", "-q", "--size", "1", "--recovery",
                                  std::to_string(volumes), job_ / "f.bin"},
                                 c.cipher, scratch_ / "pw"));
        };
        const CliRun over = split(c.pieces + 1);
        EXPECT_EQ(over.exitCode, 2) << what << ": " << over.err;
        EXPECT_NE(over.err.find("--recovery " + std::to_string(c.pieces + 1) +
                                " asks for more volumes than the " + std::to_string(c.pieces) +
                                " pieces"),
                  std::string::npos)
            << what << ": " << over.err;
        EXPECT_EQ(job_.Names(), std::vector<std::string>{"f.bin"}) << what;
        const CliRun fits = split(c.pieces);
        EXPECT_EQ(fits.exitCode, 0) << what << ": " << fits.err;
        EXPECT_EQ(TakePieceSizes(job_).size(), static_cast<std::size_t>(c.pieces)) << what;
    }
}

// N pieces of equal size hold the stream: its head and a tag a chunk.
TEST_F(CliAgeTest, PartsCutTheStreamIntoThatManyPieces) {
    const struct {
        std::int64_t bytes;
        const char* parts;
        const char* cipher;
        std::vector<std::int64_t> sizes;
    } cases[] = {
        {2501, "3", "age", {895, 895, 893}},        // 2,683 bytes stored
        {200001, "2", "age", {100116, 100115}},     // four chunks: 200,231
        {2500, "3", "keystream", {834, 834, 832}},  // the file's own bytes
    };
    for (const auto& c : cases) {
        WriteBytes(job_ / "f.bin", PatternBytes(c.bytes, 4));
        const CliRun run = Run(SplitArgs({"split", "-q", "--parts", c.parts, job_ / "f.bin"},
                                         c.cipher, scratch_ / "pw"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(TakePieceSizes(job_), c.sizes) << c.bytes << " " << c.cipher;
    }
}

TEST_F(CliAgeTest, KeystreamIsChosenByName) {
    const std::string original = PatternBytes(5000, 22);
    WriteBytes(job_ / "src.bin", original);
    const CliRun split = Run({"split", "--size", "2000B", "--password-file", scratch_ / "pw",
                              "--cipher", "keystream", job_ / "src.bin"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    SetFileRecord set;
    ParseSetText(ReadBytes(job_ / kSetFileName), set);
    EXPECT_EQ(set.fileName, "src.bin");
    EXPECT_FALSE(set.noPassword);
    EXPECT_NE(ReadBytes(job_ / "data1"), original.substr(0, 2000));
    std::remove((job_ / "src.bin").c_str());
    const CliRun join =
        Run({"join", "--keep", "--password-file", scratch_ / "pw", job_ / kSetFileName});
    ASSERT_EQ(join.exitCode, 0) << join.err;
    EXPECT_EQ(ReadBytes(job_ / "src.bin"), original);
}

}  // namespace
}  // namespace cleavix::cli
