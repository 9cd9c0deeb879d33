#include "workers/job_runner.h"

#include <gtest/gtest.h>

#include <future>

namespace cleavix {
namespace {

TEST(JobRunnerTest, SecondStartWhileOneRunsIsRefused) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int runs = 0;
    ASSERT_TRUE(StartJobThread([&] {
        released.wait();
        ++runs;
    }));
    EXPECT_TRUE(JobIsRunning());
    EXPECT_FALSE(StartJobThread([&] { runs += 10; }));
    release.set_value();
    WaitForJob();
    EXPECT_FALSE(JobIsRunning());
    EXPECT_EQ(runs, 1);

    // Once it has ended, the next job may start.
    ASSERT_TRUE(StartJobThread([&] { ++runs; }));
    WaitForJob();
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace cleavix
