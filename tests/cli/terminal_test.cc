#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cli/console.h"
#include "cli/progress_bar.h"
#include "cli/terminal_notices.h"
#include "common/media_presets.h"
#include "engine/messages.h"

namespace cleavix::cli {
namespace {

AnswerPolicy Policy(std::optional<bool> preset, bool canAsk, bool quiet = false) {
    AnswerPolicy policy;
    policy.preset = preset;
    policy.canAsk = canAsk;
    policy.quiet = quiet;
    return policy;
}

// A console writing into a temporary file and an input read from another.
class TerminalNoticesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        out_ = std::tmpfile();
        in_ = std::tmpfile();
        ASSERT_NE(out_, nullptr);
        ASSERT_NE(in_, nullptr);
    }
    void TearDown() override {
        std::fclose(out_);
        std::fclose(in_);
    }
    void Input(const std::string& text) {
        std::fputs(text.c_str(), in_);
        std::rewind(in_);
    }
    std::string Output() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        for (int c; (c = std::getc(out_)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }
    std::string Rest() {
        std::string text;
        for (int c; (c = std::getc(in_)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }

    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
};

TEST_F(TerminalNoticesTest, QuietSilencesGuideNoticesOnly) {
    Console console(out_, false);
    TerminalNotices sink(console, in_, Policy(std::nullopt, false, true));
    sink.Show(NoticeKind::kGuide, NoticeOwner::kJob, "start");
    sink.Show(NoticeKind::kError, NoticeOwner::kJob, "ファイルが開けません。");
    sink.Show(NoticeKind::kAlways, NoticeOwner::kNone, "always\nshown");
    EXPECT_EQ(Output(), "ファイルが開けません。\nalways\nshown\n");
}

TEST_F(TerminalNoticesTest, FloppyPromptAsksForEnterAndWaitsForOneLine) {
    Input("\nsecond\n");
    Console console(out_, false);
    TerminalNotices sink(console, in_, AnswerPolicy{});
    sink.Show(NoticeKind::kAlways, NoticeOwner::kJob, kMsgNextFloppy);
    // A terminal has no OK button to press.
    EXPECT_EQ(Output(),
              "次のフロッピーディスクを入れてください。\n入れたのなら、Enterキーを押して作業を再開"
              "して下さい。\n");
    EXPECT_EQ(Rest(), "second\n");
}

TEST_F(TerminalNoticesTest, AnswersComeFromOptionTerminalOrSafeDefault) {
    struct Case {
        AnswerPolicy policy;
        const char* input;
        bool answer;
        bool asked;
    };
    const Case cases[] = {
        {Policy(true, false), "", true, false},
        {Policy(false, true), "y\n", false, false},
        {Policy(std::nullopt, false), "y\n", false, false},  // no terminal: the safe No
        {Policy(std::nullopt, true), "y\n", true, true},
        {Policy(std::nullopt, true), "YES\r\n", true, true},
        {Policy(std::nullopt, true), "はい\n", true, true},
        {Policy(std::nullopt, true), "\n", false, true},
        {Policy(std::nullopt, true), "yess\n", false, true},
        {Policy(std::nullopt, true), "", false, true},  // end of input
    };
    for (const Case& c : cases) {
        TearDown();  // fresh files for every case
        SetUp();
        Input(c.input);
        Console console(out_, false);
        TerminalNotices sink(console, in_, c.policy);
        EXPECT_EQ(sink.Ask(NoticeOwner::kJob, "削除しますか？"), c.answer) << c.input;
        EXPECT_EQ(Output(), c.asked ? "削除しますか？\n[y/N] " : "") << c.input;
    }
}

TEST_F(TerminalNoticesTest, OwnQuestionIgnoresTheJobsPresetAnswer) {
    Input("n\n");
    Console console(out_, false);
    TerminalNotices sink(console, in_, Policy(true, true));
    EXPECT_FALSE(sink.AskUser(kFloppySizeQuestion));
    EXPECT_TRUE(sink.Ask(NoticeOwner::kJob, "q"));
}

TEST(ProgressLineTest, ShowsTotalRateAndTimeLeftWithinTheWidth) {
    struct Case {
        ProgressState state;
        int columns;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{50000000, 100000000, 10},
         80,
         "[###############...............]  50% 50.0/100.0 MB 5.0 MB/s 残り 0:10"},
        // The rate is not known at the very start.
        {{0, 1000000, 0.1}, 80, "[..............................]   0% 0.0/1.0 MB"},
        {{2500000, 2500000, 1},
         80,
         "[##############################] 100% 2.5/2.5 MB 2.5 MB/s 残り 0:00"},
        // More than the total is shown as the total.
        {{3000000, 2500000, 1},
         80,
         "[##############################] 100% 2.5/2.5 MB 2.5 MB/s 残り 0:00"},
        {{1000000, 10000000000, 1},
         80,
         "[..............................]   0% 1.0/10000.0 MB 1.0 MB/s 残り 2:46:39"},
        // Narrow terminals: the bar shrinks, then gives way to the figures,
        // which go from the end; the last column stays free.
        {{50000000, 100000000, 10},
         60,
         "[#########..........]  50% 50.0/100.0 MB 5.0 MB/s 残り 0:10"},
        {{50000000, 100000000, 10}, 40, "50% 50.0/100.0 MB 5.0 MB/s 残り 0:10"},
        {{50000000, 100000000, 10}, 36, "50% 50.0/100.0 MB 5.0 MB/s"},
        {{50000000, 100000000, 10}, 20, "50% 50.0/100.0 MB"},
        {{50000000, 100000000, 10}, 10, "50%"},
        // With the total unknown, the bytes and the rate.
        {{3000000, 0, 0}, 80, "3.0 MB"},
        {{3000000, 0, 2}, 80, "3.0 MB 1.5 MB/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProgressLine(c.state, c.columns), c.line);
    }
    // A total near the 64-bit limit must not overflow the percentage.
    EXPECT_EQ(ProgressLine({(INT64_MAX - 1) / 2, INT64_MAX - 1, 0}, 80).substr(31, 6), "]  50%");
}

// The bar of a job that succeeded ends at 100 %, though the last poll saw
// less; one that failed ends where it stood.
TEST(ProgressBarTest, EndsAtTheWholeAfterSuccess) {
    for (const bool succeeded : {true, false}) {
        SCOPED_TRACE(succeeded);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        {
            Console console(out, true);
            JobProgress progress;
            progress.totalBytes = 1000000;
            progress.bytesDone = 500000;
            ProgressBar bar(console, progress, true, 80);
            while (!console.BarShown()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            bar.Stop(succeeded);
        }
        std::fflush(out);
        std::rewind(out);
        std::string text;
        for (int ch; (ch = std::getc(out)) != EOF;) text.push_back(static_cast<char>(ch));
        std::fclose(out);
        const std::string last = text.substr(text.rfind('\r') + 1);
        EXPECT_NE(last.find(succeeded ? "100% 1.0/1.0 MB" : " 50% 0.5/1.0 MB"), std::string::npos)
            << last;
    }
}

TEST(ProgressBarTest, DrawsNothingOffTerminal) {
    std::FILE* out = std::tmpfile();
    {
        Console console(out, false);
        JobProgress progress;
        progress.totalBytes = 10;
        ProgressBar bar(console, progress, true);
        progress.bytesDone = 10;
    }
    EXPECT_EQ(std::ftell(out), 0);
    std::fclose(out);
}

}  // namespace
}  // namespace cleavix::cli
