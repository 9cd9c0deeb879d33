// The split and join workers as a terminal user meets them: cleavix-cli with
// the real archiver beside it, or a copy of the tool that finds none, or one
// that finds a library without the entry point.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "engine/messages.h"
#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"
#include "workers/worker_texts.h"

namespace cleavix::cli {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliWorkersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* folder : {"a", "b c", "out"}) fs::create_directories(temp / folder);
        WriteBytes(temp / "a/one.bin", PatternBytes(123457, 1));
        WriteBytes(temp / "a/x.txt", "x from a");
        WriteBytes(temp / "b c/x.txt", "x from b c");
        WriteBytes(temp / "b c/two words", PatternBytes(4000, 2));
    }

    CliRun Cli(const std::vector<std::string>& args) { return RunCliAt(program, args, scratch); }

    // A copy of the tool in a folder of its own, with `library` (when given)
    // beside it as the archiver.
    void UseCopyOfTheTool(const std::string& library) {
        const std::string bare = temp / "tool/";
        fs::create_directories(bare);
        fs::copy_file(CLEAVIX_CLI_PATH, bare + "cleavix-cli");
        if (!library.empty()) fs::copy_file(library, bare + "libunlha32.so");
        program = bare + "cleavix-cli";
    }

    // Moves the pieces and the set file of a split to `to`, as a user carries
    // them to another machine, so the join meets none of the originals.
    void CarrySet(const std::string& from, const std::string& to) {
        static const std::regex piece("data[0-9]+|info\\.set");
        for (const std::string& name : NamesIn(from)) {
            if (std::regex_match(name, piece)) fs::rename(from + name, to + name);
        }
    }

    TempFolder temp;
    std::string scratch = temp / "run";
    std::string program = CLEAVIX_CLI_PATH;
};

TEST_F(CliWorkersTest, OneFileWithoutCompressionNeverLoadsTheArchiver) {
    UseCopyOfTheTool("");  // no archiver anywhere: loading it would fail
    ASSERT_EQ(Cli({"settings", "--set", "compressAlways=off"}).exitCode, 0);
    const CliRun split = Cli({"split", "--size", "50", temp / "a/one.bin"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    EXPECT_TRUE(Has(split.err, kStatusSplitting));
    EXPECT_FALSE(Has(split.err, kStatusCompressing));
    EXPECT_TRUE(FileExists(temp / "a/data3"));
}

// Whether one FILE goes through the archive: without a settings file it is
// cut as it is, so that cat gives it back; a settings file's compressAlways
// holds; --compress and --no-compress decide for one run.
TEST_F(CliWorkersTest, OneFileIsArchivedOnlyWhenTheSettingsOrTheRunSaySo) {
    struct Case {
        const char* settings;  // the --set that makes the file, or nullptr for none
        const char* option;    // nullptr for none
        bool archived;
    };
    const Case cases[] = {
        {nullptr, nullptr, false},
        {nullptr, "--compress", true},
        {"compressAlways=on", nullptr, true},
        {"compressAlways=on", "--no-compress", false},
        {"compressAlways=off", nullptr, false},
        {"compressAlways=off", "--compress", true},
        // A file made to change something else still cuts a single file as
        // it is.
        {"recoveryVolumes=3", nullptr, false},
        {"guideNotices=off", nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::string(c.settings ? c.settings : "no file") + " " + (c.option ? c.option : "");
        fs::remove_all(scratch + ".config");
        if (c.settings) {
            ASSERT_EQ(Cli({"settings", "--set", c.settings}).exitCode, 0);
        }
        std::vector<std::string> args{"split", "--size", "50"};
        if (c.option) args.push_back(c.option);
        args.push_back(temp / "a/one.bin");
        const CliRun split = Cli(args);
        ASSERT_EQ(split.exitCode, 0) << label << split.err;
        EXPECT_EQ(Has(split.err, kStatusCompressing), c.archived) << label;
        const std::string pieces =
            ReadBytes(temp / "a/data1") + ReadBytes(temp / "a/data2") + ReadBytes(temp / "a/data3");
        EXPECT_EQ(pieces == PatternBytes(123457, 1), !c.archived) << label;
        for (const char* name : {"data1", "data2", "data3", "info.set", "info.sha256"})
            fs::remove(temp / "a/" + name);
    }
}

TEST_F(CliWorkersTest, OneFileWithCompressGoesThroughTheArchiveAndComesBack) {
    ASSERT_EQ(Cli({"settings", "--set", "compressAlways=off"}).exitCode, 0);
    const CliRun split = Cli({"split", "--compress", "--size", "50", temp / "a/one.bin"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    EXPECT_LT(split.err.find(kStatusCompressing), split.err.find(kStatusSplitting));
    EXPECT_EQ(ReadBytes(temp / "a/info.set").substr(0, 13), "data_lha.lzh ");
    EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"data1", "data2", "data3", "info.set",
                                                              "info.sha256", "one.bin", "x.txt"}));

    CarrySet(temp / "a/", temp / "out/");
    const CliRun join = Cli({"join", "--delete", temp / "out/info.set"});
    ASSERT_EQ(join.exitCode, 0) << join.err;
    EXPECT_TRUE(Has(join.err, kStatusJoining));
    EXPECT_LT(join.err.find(kStatusJoining), join.err.find(kStatusExtracting));
    EXPECT_EQ(NamesIn(temp / "out/"), std::vector<std::string>{"one.bin"});
    EXPECT_EQ(ReadBytes(temp / "out/one.bin"), PatternBytes(123457, 1));
}

// The archive is made in a private folder; its pieces are as readable as
// the first chosen file, not as private as the archive.
TEST_F(CliWorkersTest, ArchivedPiecesTakeTheFirstFilesBits) {
    for (const unsigned mode : {0640u, 0604u}) {
        for (const char* name : {"data1", "data2", "data3", "info.set", "info.sha256"})
            std::remove((temp / "a/" + name).c_str());
        ASSERT_EQ(chmod((temp / "a/one.bin").c_str(), mode), 0);
        const mode_t before = umask(022);
        const CliRun split = Cli({"split", "--size", "50", temp / "a/one.bin", temp / "a/x.txt"});
        umask(before);
        ASSERT_EQ(split.exitCode, 0) << split.err;
        for (const char* name : {"data1", "data3", "info.set", "info.sha256"}) {
            EXPECT_EQ(fs::status(temp / "a/" + name).permissions(), fs::perms(mode))
                << name << " " << std::oct << mode;
        }
    }
}

TEST_F(CliWorkersTest, FilesFromTwoFoldersWithOneNameAllComeBack) {
    // The user's own file of the archive's name, in the first file's folder.
    WriteBytes(temp / "a/data_lha.lzh", "mine");
    const CliRun split =
        Cli({"split", "--size", "2", temp / "b c/x.txt", temp / "b c/two words", temp / "a/x.txt"});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    // Sorted, "a/x.txt" is first: the pieces lie in its folder, the user's
    // file is untouched, and no trace of the step is left.
    EXPECT_EQ(ReadBytes(temp / "a/data_lha.lzh"), "mine");
    EXPECT_TRUE(FileExists(temp / "a/data1"));
    for (const std::string& name : NamesIn(temp / "a/")) EXPECT_NE(name[0], '.') << name;
    EXPECT_EQ(ReadBytes(temp / "b c/two words"), PatternBytes(4000, 2));

    CarrySet(temp / "a/", temp / "out/");
    const CliRun join = Cli({"join", "--delete", temp / "out/info.set"});
    ASSERT_EQ(join.exitCode, 0) << join.err;
    EXPECT_EQ(NamesIn(temp / "out/"),
              (std::vector<std::string>{"two words", "x (2).txt", "x.txt"}));
    EXPECT_EQ(ReadBytes(temp / "out/x.txt"), "x from a");
    EXPECT_EQ(ReadBytes(temp / "out/x (2).txt"), "x from b c");
    EXPECT_EQ(ReadBytes(temp / "out/two words"), PatternBytes(4000, 2));
}

TEST_F(CliWorkersTest, PiecesGoWhereTheDesktopProgramsListPutsThem) {
    // In byte order "Zeta" comes before "a"; the file list ignores letter
    // case, so "a/x.txt" is first and its folder takes the pieces.
    fs::create_directories(temp / "Zeta");
    WriteBytes(temp / "Zeta/z.txt", "z");
    ASSERT_EQ(Cli({"split", "--size", "50", temp / "Zeta/z.txt", temp / "a/x.txt"}).exitCode, 0);
    EXPECT_TRUE(FileExists(temp / "a/info.set"));
    EXPECT_EQ(NamesIn(temp / "Zeta/"), std::vector<std::string>{"z.txt"});
}

TEST_F(CliWorkersTest, ExtractionThatMeetsAFileKeepsTheArchive) {
    ASSERT_EQ(Cli({"split", "--size", "50", temp / "a/x.txt", temp / "a/one.bin"}).exitCode, 0);
    CarrySet(temp / "a/", temp / "out/");
    WriteBytes(temp / "out/x.txt", "already here");
    const CliRun join = Cli({"join", "--delete", temp / "out/info.set"});
    EXPECT_EQ(join.exitCode, 1);
    EXPECT_TRUE(Has(join.err, kExtractFailed));
    EXPECT_EQ(ReadBytes(temp / "out/x.txt"), "already here");
    EXPECT_TRUE(FileExists(temp / "out/data_lha.lzh"));
    // Nothing of the archive comes out unless all of it can.
    EXPECT_FALSE(FileExists(temp / "out/one.bin"));
}

TEST_F(CliWorkersTest, FailedSplitOfTheArchiveRemovesItAndKeepsTheFiles) {
    WriteBytes(temp / "a/data1", "in the way");  // the first piece cannot be created
    const CliRun split = Cli({"split", "--size", "50", temp / "a/x.txt", temp / "a/one.bin"});
    EXPECT_EQ(split.exitCode, 1);
    EXPECT_TRUE(Has(split.err, kSplitFailed));
    EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"data1", "one.bin", "x.txt"}));
    EXPECT_EQ(ReadBytes(temp / "a/data1"), "in the way");
}

TEST_F(CliWorkersTest, AFileTheArchiverCannotAddFailsTheSplit) {
    const CliRun split = Cli({"split", "--size", "50", temp / "a/x.txt", temp / "a/gone"});
    EXPECT_EQ(split.exitCode, 1);
    EXPECT_TRUE(Has(split.err, "ファイルが開けません。\n" + std::string(kSplitFailed)))
        << split.err;
    EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"one.bin", "x.txt"}));
}

TEST_F(CliWorkersTest, OnlyTheExactArchiveNameIsExtracted) {
    ASSERT_EQ(Cli({"settings", "--set", "compressAlways=off"}).exitCode, 0);
    WriteBytes(temp / "b c/DATA_LHA.LZH", "not ours");
    ASSERT_EQ(Cli({"split", "--size", "50", temp / "b c/DATA_LHA.LZH"}).exitCode, 0);
    CarrySet(temp / "b c/", temp / "out/");
    const CliRun join = Cli({"join", "--delete", temp / "out/info.set"});
    ASSERT_EQ(join.exitCode, 0) << join.err;
    EXPECT_FALSE(Has(join.err, kStatusExtracting));
    EXPECT_EQ(ReadBytes(temp / "out/DATA_LHA.LZH"), "not ours");
}

// The dynamic linker takes an empty entry of LD_LIBRARY_PATH, or ".", as
// the current folder. The archiver is loaded only by absolute paths, so a
// library of its name planted there never runs, whatever the variable says.
TEST_F(CliWorkersTest, ALibraryPlantedInTheCurrentFolderNeverRuns) {
    UseCopyOfTheTool("");  // the real library is in none of the tool's folders
    const std::string here = temp / "here/";
    fs::create_directories(here);
    fs::copy_file(CLEAVIX_PLANTED_DIR "libunlha32.so", here + "libunlha32.so");
    const std::string previous = fs::current_path();
    for (const char* path : {":", "/usr/lib:", "."}) {
        ASSERT_EQ(chdir(here.c_str()), 0);
        const CliRun split =
            RunCliAt(program, {"split", "--compress", "--size", "50", temp / "a/one.bin"}, scratch,
                     "", 60, {std::string("LD_LIBRARY_PATH=") + path});
        ASSERT_EQ(chdir(previous.c_str()), 0);
        EXPECT_FALSE(FileExists(here + "planted-code-ran")) << path;
        EXPECT_EQ(split.exitCode, 1) << path;
        EXPECT_TRUE(Has(split.err, kArchiverMissing)) << path << ": " << split.err;
        EXPECT_EQ(NamesIn(temp / "a/"), (std::vector<std::string>{"one.bin", "x.txt"})) << path;
        fs::remove(here + "planted-code-ran");
    }
}

// Runs the tool with `args`, sends it `signal` once `ready` holds (looked
// at for up to 20 s) and gives its exit status within 20 s more, or -1;
// its standard error goes to `errPath`.
int RunAndStop(const std::vector<std::string>& args, const std::string& scratch,
               const std::string& errPath, const std::function<bool()>& ready, int signal) {
    std::vector<std::string> store{CLEAVIX_CLI_PATH};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore{"XDG_CONFIG_HOME=" + scratch + ".config", "HOME=" + scratch,
                                      "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const auto waitUntil = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    int status = 0;
    bool ended = false;
    if (waitUntil([&] { return ready() || (ended = ::waitpid(pid, &status, WNOHANG) == pid); }) &&
        !ended) {
        ::kill(pid, signal);
        waitUntil([&] { return (ended = ::waitpid(pid, &status, WNOHANG) == pid); });
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A stop while the archiver is still packing a file ends the split at once:
// the file is a sparse one far larger than could be packed in the time the
// test waits, so only a stop inside the add lets the tool end in time. The
// same inside a folder, whose tree goes in with one add.
TEST_F(CliWorkersTest, AStopWhilePackingRemovesThePartialArchive) {
    fs::create_directories(temp / "a/tree");
    WriteBytes(temp / "a/tree/small", "small");
    for (const std::string& huge : {temp / "a/huge", temp / "a/tree/huge"}) {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
        ::close(fd);
    }
    const auto packing = [&] {
        for (const std::string& name : NamesIn(temp / "a/"))
            if (name.rfind(".cleavix-", 0) == 0 && FileExists(temp / "a/" + name + "/data_lha.lzh"))
                return true;
        return false;
    };
    const std::vector<std::vector<std::string>> sources = {{temp / "a/huge", temp / "a/x.txt"},
                                                           {temp / "a/tree"}};
    for (const auto& chosen : sources) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(chosen.front() + " " + std::to_string(signal));
            const std::string err = scratch + ".stderr";
            std::vector<std::string> args = {"split", "--size", "100MB"};
            args.insert(args.end(), chosen.begin(), chosen.end());
            EXPECT_EQ(RunAndStop(args, scratch, err, packing, signal), 128 + signal);
            EXPECT_TRUE(Has(ReadBytes(err), kMsgSplitInterrupted)) << ReadBytes(err);
            EXPECT_EQ(NamesIn(temp / "a/"),
                      (std::vector<std::string>{"huge", "one.bin", "tree", "x.txt"}));
        }
    }
}

struct BrokenArchiver {
    const char* name;
    std::string library;  // copied beside the tool; empty for none
    const char* message;
};

void PrintTo(const BrokenArchiver& b, std::ostream* os) {
    *os << b.name;
}

class CliBrokenArchiverTest : public CliWorkersTest,
                              public ::testing::WithParamInterface<BrokenArchiver> {};

TEST_P(CliBrokenArchiverTest, SplitArchivesNothingAndJoinKeepsTheArchive) {
    // Made while the archiver is there; then the tool loses it.
    ASSERT_EQ(Cli({"split", "--size", "50", temp / "a/x.txt", temp / "a/one.bin"}).exitCode, 0);
    CarrySet(temp / "a/", temp / "out/");
    UseCopyOfTheTool(GetParam().library);
    // Hidden error notices do not hide this one.
    ASSERT_EQ(Cli({"settings", "--set", "errorNotices=off"}).exitCode, 0);

    const CliRun split = Cli({"split", "--size", "50", temp / "b c/x.txt", temp / "b c/two words"});
    EXPECT_EQ(split.exitCode, 1);
    EXPECT_TRUE(Has(split.err, GetParam().message)) << split.err;
    EXPECT_EQ(NamesIn(temp / "b c/"), (std::vector<std::string>{"two words", "x.txt"}));

    const CliRun join = Cli({"join", "--delete", temp / "out/info.set"});
    EXPECT_EQ(join.exitCode, 1);
    EXPECT_TRUE(Has(join.err, GetParam().message)) << join.err;
    EXPECT_EQ(NamesIn(temp / "out/"), std::vector<std::string>{"data_lha.lzh"});
}

INSTANTIATE_TEST_SUITE_P(Cases, CliBrokenArchiverTest,
                         ::testing::Values(BrokenArchiver{"Missing", "", kArchiverMissing},
                                           BrokenArchiver{"NoEntryPoint",
                                                          CLEAVIX_NO_ENTRY_DIR "libunlha32.so",
                                                          kArchiverEntryMissing}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cleavix::cli
