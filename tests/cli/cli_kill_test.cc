// kill -9 at random moments of a deleting join and of the extraction after
// it: whenever the program dies, every name holds either the whole file or
// nothing, and no piece or file is lost that the result does not replace.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"

namespace cleavix::cli {
namespace {

// Enough runs that the kills fall in every step, few enough for a test.
constexpr int kRuns = 150;

bool IsTemporary(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name.find(".cleavix-") != std::string::npos;
}

class KillTest : public ::testing::Test {
  protected:
    TempFolder stock_;    // the set as the split left it
    TempFolder scratch_;  // settings and captured streams
    std::vector<std::string> setNames_;

    // Splits `files` (name, bytes) in a folder of their own and keeps the
    // set in stock_.
    void MakeSet(const std::vector<std::pair<std::string, std::string>>& files) {
        WriteCliSettings(scratch_.path(), kDirectSplitSettings);
        TempFolder source;
        std::vector<std::string> args = {"split",      "--size",       "256",
                                         "--no-batch", "--output-dir", stock_.path()};
        for (const auto& [name, bytes] : files) {
            WriteBytes(source / name, bytes);
            args.push_back(source / name);
        }
        const CliRun split = RunCli(args, scratch_.path());
        ASSERT_EQ(split.exitCode, 0) << split.err;
        setNames_ = stock_.Names();
    }

    // A fresh copy of the set; `folder` must be empty.
    void CopySet(const TempFolder& folder) {
        for (const std::string& name : setNames_)
            std::filesystem::copy_file(stock_ / name, folder / name);
    }

    // cleavix-cli join --delete in `folder`, killed after `delay`, or
    // waited for when `delay` is negative. Its run time.
    std::chrono::microseconds JoinKilledAfter(const TempFolder& folder,
                                              std::chrono::microseconds delay) {
        std::vector<std::string> store = {CLEAVIX_CLI_PATH, "join", "--delete",
                                          folder / "info.set"};
        std::vector<char*> argv;
        for (std::string& a : store) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStore = {"XDG_CONFIG_HOME=" + scratch_.path() + ".config",
                                             "HOME=" + scratch_.path(), "PATH=/usr/bin:/bin",
                                             "LC_ALL=C.UTF-8"};
        std::vector<char*> envp;
        for (std::string& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd = 0; fd <= 2; ++fd)
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                             fd == 0 ? O_RDONLY : O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0) return {};
        if (delay.count() >= 0) {
            const timespec pause{static_cast<time_t>(delay.count() / 1000000),
                                 static_cast<long>(delay.count() % 1000000) * 1000};
            nanosleep(&pause, nullptr);
            kill(pid, SIGKILL);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
        }
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    }

    // What each name holds after a kill: a piece as the split left it or
    // nothing; a joined or extracted file whole or not there.
    void CheckAfterKill(const TempFolder& folder, const std::string& joinedName,
                        const std::vector<std::pair<std::string, std::string>>& expected) {
        const std::string joined = folder / joinedName;
        const bool joinedWhole = FileExists(joined);
        if (joinedWhole) {
            std::string pieces;
            for (int n = 1; FileExists(stock_ / ("data" + std::to_string(n))); ++n)
                pieces += ReadBytes(stock_ / ("data" + std::to_string(n)));
            // Compared as a whole: a failure names the file, not megabytes.
            EXPECT_TRUE(ReadBytes(joined) == pieces) << joinedName << " is not whole";
        }
        bool piecesGone = false;
        for (const std::string& name : setNames_) {
            if (!FileExists(folder / name)) {
                piecesGone = true;
                continue;
            }
            EXPECT_TRUE(ReadBytes(folder / name) == ReadBytes(stock_ / name)) << name << " changed";
        }
        bool allExtracted = true;
        for (const auto& [name, bytes] : expected) {
            if (!FileExists(folder / name)) {
                allExtracted = false;
                continue;
            }
            EXPECT_TRUE(ReadBytes(folder / name) == bytes) << name << " is not whole";
        }
        // Nothing goes before what replaces it is whole.
        if (piecesGone) {
            EXPECT_TRUE(joinedWhole || allExtracted) << "a piece went too early";
        }
        for (const std::string& name : folder.Names()) {
            const bool known =
                name == joinedName || IsTemporary(name) ||
                std::find(setNames_.begin(), setNames_.end(), name) != setNames_.end() ||
                std::any_of(expected.begin(), expected.end(),
                            [&](const auto& e) { return e.first == name; });
            EXPECT_TRUE(known) << "a stray file: " << name;
        }
    }

    // Kills the join at random moments, within about one whole run's time.
    void KillAtRandom(const std::string& joinedName,
                      const std::vector<std::pair<std::string, std::string>>& expected) {
        std::chrono::microseconds whole{};
        {
            TempFolder folder;
            CopySet(folder);
            whole = JoinKilledAfter(folder, std::chrono::microseconds(-1));
            for (const auto& [name, bytes] : expected)
                ASSERT_TRUE(ReadBytes(folder / name) == bytes) << name << " is not whole";
        }
        const unsigned seed = std::random_device{}();
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_int_distribution<long> at(0, whole.count() + whole.count() / 4);
        for (int run = 0; run < kRuns; ++run) {
            TempFolder folder;
            CopySet(folder);
            const long delay = at(random);
            SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
            JoinKilledAfter(folder, std::chrono::microseconds(delay));
            CheckAfterKill(folder, joinedName, expected);
            if (HasFailure()) return;
        }
    }
};

TEST_F(KillTest, ADeletingJoinKilledAnywhereLeavesTheSetOrTheWholeFile) {
    const std::string bytes = PatternBytes(3'000'000, 7);
    MakeSet({{"movie.bin", bytes}});
    KillAtRandom("movie.bin", {{"movie.bin", bytes}});

    // The next join cleans up what a killed one left, and joins whole.
    TempFolder folder;
    CopySet(folder);
    JoinKilledAfter(folder, std::chrono::microseconds(2000));
    if (!FileExists(folder / "movie.bin")) {
        JoinKilledAfter(folder, std::chrono::microseconds(-1));
        EXPECT_TRUE(ReadBytes(folder / "movie.bin") == bytes) << "the retry is not whole";
    }
    for (const std::string& name : folder.Names()) EXPECT_FALSE(IsTemporary(name)) << name;
}

TEST_F(KillTest, AnArchivedSetKilledAnywhereLosesNoFile) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.bin", PatternBytes(1'500'000, 1)},
        {"b.bin", PatternBytes(1'500'000, 2)},
        {"c.txt", std::string(400'000, 'c')}};
    MakeSet(files);
    KillAtRandom("data_lha.lzh", files);
}

}  // namespace
}  // namespace cleavix::cli
