// The one way from a front end's choices to a split's request: the size
// rule, the floppy limit and the word for "no name".

#include "workers/split_job.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/media_presets.h"

namespace cleavix {
namespace {

JobChoices Choices(std::int64_t kb, Destination destination) {
    JobChoices choices;
    choices.pieceSize = kb * 1000;
    choices.destination = destination;
    choices.files = {"/home/u/b.txt", "/srv/a.txt"};
    return choices;
}

TEST(SplitJobTest, SizeAndFloppyLimitInTheOrderTheUserMeetsThem) {
    constexpr auto kFloppy = Destination::kFloppyRoot;
    constexpr auto kHere = Destination::kWorkDir;
    struct Case {
        std::int64_t kb;
        Destination destination;
        std::optional<bool> answer;  // nothing: no question may come
        bool listed;
        JobStartStatus setup;
        std::int64_t pieceSizeKB;
    };
    const Case cases[] = {
        {0, kFloppy, {}, true, JobStartStatus::kNoPieceSize, 0},
        {-5, kHere, {}, true, JobStartStatus::kNoPieceSize, -5},
        // The size comes before the list, and the floppy limit between them.
        {0, kHere, {}, false, JobStartStatus::kNoPieceSize, 0},
        {2000, kFloppy, true, false, JobStartStatus::kNoFiles, kFloppyPieceKB},
        {2000, kFloppy, false, true, JobStartStatus::kSizeDeclined, 2000},
        {2000, kFloppy, true, true, JobStartStatus::kStarted, kFloppyPieceKB},
        {kFloppyPieceKB, kFloppy, {}, true, JobStartStatus::kStarted, kFloppyPieceKB},
        {2000, kHere, {}, true, JobStartStatus::kStarted, 2000},
        {50000000, kHere, {}, true, JobStartStatus::kStarted, 50000000},  // 50 GB pieces
    };
    for (const Case& c : cases) {
        JobChoices choices = Choices(c.kb, c.destination);
        if (!c.listed) choices.files.clear();
        int asked = 0;
        const SplitJobPlan plan = PlanSplitJob(choices, [&](std::string_view question) {
            ++asked;
            EXPECT_EQ(question, kFloppySizeQuestion);
            return c.answer.value_or(false);
        });
        EXPECT_EQ(plan.setup, c.setup) << c.kb;
        EXPECT_EQ(plan.pieceSizeKB, c.pieceSizeKB) << c.kb;
        EXPECT_EQ(asked, c.answer.has_value() ? 1 : 0) << c.kb;
        if (c.setup == JobStartStatus::kStarted) {
            EXPECT_EQ(plan.request.pieceSize, c.pieceSizeKB * 1000) << c.kb;
            EXPECT_EQ(plan.request.destination, c.destination) << c.kb;
        }
    }
}

// A size in bytes from the command line's units: cut exactly, and held to
// the floppy's size in bytes.
TEST(SplitJobTest, SizeInBytesIsCutExactly) {
    JobChoices choices = Choices(0, Destination::kWorkDir);
    choices.pieceSize = 4294967295;
    const auto never = [](std::string_view) {
        ADD_FAILURE() << "no question";
        return false;
    };
    SplitJobPlan plan = PlanSplitJob(choices, never);
    ASSERT_EQ(plan.setup, JobStartStatus::kStarted);
    EXPECT_EQ(plan.request.pieceSize, 4294967295);

    choices.destination = Destination::kFloppyRoot;
    choices.pieceSize = 1440000;  // exactly a floppy: no question
    EXPECT_EQ(PlanSplitJob(choices, never).request.pieceSize, 1440000);
    choices.pieceSize = 1440001;
    plan = PlanSplitJob(choices, [](std::string_view) { return true; });
    ASSERT_EQ(plan.setup, JobStartStatus::kStarted);
    EXPECT_EQ(plan.request.pieceSize, 1440000);
}

TEST(SplitJobTest, RequestSplitsTheFirstFileAndTakesOnlyWhatIsSwitchedOn) {
    JobChoices choices = Choices(1440, Destination::kWorkDir);
    choices.password = "typed while off";
    choices.seed = "typed while off";
    SplitJobPlan plan = PlanSplitJob(choices, [](std::string_view) { return true; });
    ASSERT_EQ(plan.setup, JobStartStatus::kStarted);
    EXPECT_EQ(plan.request.workDir, "/home/u/");
    EXPECT_EQ(plan.request.targetName, "b.txt");
    EXPECT_EQ(plan.request.files, choices.files);
    EXPECT_TRUE(plan.request.noPassword);
    EXPECT_EQ(plan.request.keyText, kNoPasswordOrSeed);
    EXPECT_TRUE(plan.request.numberedNames);
    EXPECT_EQ(plan.request.nameSeed, kNoPasswordOrSeed);

    choices.noPassword = false;
    choices.password = "";
    choices.numberedNames = false;
    choices.seed = "seed";
    plan = PlanSplitJob(choices, [](std::string_view) { return true; });
    ASSERT_EQ(plan.setup, JobStartStatus::kStarted);
    EXPECT_FALSE(plan.request.noPassword);
    EXPECT_EQ(plan.request.keyText, "") << "an empty password is a password";
    EXPECT_FALSE(plan.request.numberedNames);
    EXPECT_EQ(plan.request.nameSeed, "seed");
}

}  // namespace
}  // namespace cleavix
