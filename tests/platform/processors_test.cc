#include "platform/processors.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace cleavix {
namespace {

TEST(CpuMaxTest, QuotaOverPeriodRoundedUp) {
    const struct {
        const char* text;
        std::optional<int> processors;
    } cases[] = {
        {"max 100000\n", std::nullopt},
        {"max\n", std::nullopt},
        {"100000 100000\n", 1},
        {"150000 100000\n", 2},
        {"50000 100000", 1},
        {"400000 100000\n", 4},
        {"1000 1000000\n", 1},
        {"200000\n", 2},  // the period left out: the default 100 ms
        {"99999999999999 1\n", 2147483647},
        {"", std::nullopt},
        {"0 100000\n", std::nullopt},
        {"-5 100000\n", std::nullopt},
        {"100000 0\n", std::nullopt},
        {"lots 100000\n", std::nullopt},
        {"100000 100000 7\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CpuMaxProcessors(c.text), c.processors) << c.text;
}

TEST(CgroupPathTest, TheUnifiedLineIsFoundAmongTheOthers) {
    EXPECT_EQ(UnifiedCgroupPath("0::/user.slice/user-1000.slice/session-2.scope\n"),
              "/user.slice/user-1000.slice/session-2.scope");
    // A hybrid system lists the v1 controllers first.
    EXPECT_EQ(UnifiedCgroupPath("4:memory:/job\n1:cpu,cpuacct:/job\n0::/\n"), "/");
    EXPECT_EQ(UnifiedCgroupPath("4:memory:/job\n1:cpu,cpuacct:/job\n"), std::nullopt);
    EXPECT_EQ(UnifiedCgroupPath(""), std::nullopt);
    EXPECT_EQ(UnifiedCgroupPath("10::/not-unified\n"), std::nullopt);
}

class CgroupLimitTest : public ::testing::Test {
  protected:
    // A cpu.max in `group` (a path under the fixture root, "" for it).
    void Limit(const std::string& group, const std::string& text) {
        std::string folder = root_.path();
        for (std::size_t start = 0; start < group.size();) {
            const std::size_t end = group.find('/', start);
            folder += group.substr(start, end - start) + "/";
            ::mkdir(folder.c_str(), 0700);
            start = end == std::string::npos ? group.size() : end + 1;
        }
        WriteBytes(folder + "cpu.max", text);
    }
    TempFolder root_;
};

TEST_F(CgroupLimitTest, TheTightestGroupOnTheWayUpWins) {
    Limit("a", "300000 100000\n");
    Limit("a/b", "max 100000\n");
    Limit("a/b/c", "500000 100000\n");
    EXPECT_EQ(CgroupProcessorLimit(root_.path(), "0::/a/b/c\n"), 3);
    EXPECT_EQ(CgroupProcessorLimit(root_.path(), "0::/a/b\n"), 3);
    // A group without a cpu.max of its own is held by the one above.
    EXPECT_EQ(CgroupProcessorLimit(root_.path(), "0::/a/b/c/d/\n"), 3);
}

TEST_F(CgroupLimitTest, NoLimitWithoutAGroupOrAFileThatSetsOne) {
    Limit("free", "max 100000\n");
    EXPECT_EQ(CgroupProcessorLimit(root_.path(), "0::/free\n"), std::nullopt);
    EXPECT_EQ(CgroupProcessorLimit(root_.path(), "0::/nowhere\n"), std::nullopt);
    EXPECT_EQ(CgroupProcessorLimit(root_.path(), "1:cpu:/free\n"), std::nullopt);
}

TEST_F(CgroupLimitTest, AContainersOwnGroupIsTheRootItSees) {
    Limit("", "100000 100000\n");
    EXPECT_EQ(CgroupProcessorLimit(root_.path(), "0::/\n"), 1);
}

// The processors of the calling thread's mask, in order.
std::vector<int> MaskedProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int> processors;
    if (::sched_getaffinity(0, sizeof mask, &mask) != 0) return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &mask)) processors.push_back(cpu);
    }
    return processors;
}

// Runs `check` on a thread held to the first `count` processors of the
// caller's mask; false when the system refuses the mask.
template <class Check>
bool OnProcessors(std::size_t count, Check check) {
    const std::vector<int> processors = MaskedProcessors();
    if (processors.size() < count) return false;
    bool held = false;
    std::thread([&] {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (std::size_t i = 0; i < count; ++i) CPU_SET(processors[i], &mask);
        held = ::sched_setaffinity(0, sizeof mask, &mask) == 0;
        if (held) check();
    }).join();
    return held;
}

TEST(ProcessorCountTest, FollowsTheThreadsMask) {
    EXPECT_EQ(MaskProcessorCount(), static_cast<int>(MaskedProcessors().size()));
    EXPECT_LE(ProcessorCount(), MaskProcessorCount());
    EXPECT_GE(ProcessorCount(), 1);
    const bool held = OnProcessors(1, [] {
        EXPECT_EQ(MaskProcessorCount(), 1);
        EXPECT_EQ(ProcessorCount(), 1);
    });
    if (!held) GTEST_SKIP() << "the system refuses a CPU mask";
    const int limit = ProcessorCount();
    OnProcessors(2, [limit] {
        EXPECT_EQ(MaskProcessorCount(), 2);
        EXPECT_EQ(ProcessorCount(), std::min(2, limit));
    });
}

}  // namespace
}  // namespace cleavix
