// The figures under a job dialog's status: what the tool's progress line
// gives, and which piece the bytes have reached.
#include "ui/progress_figures.h"

#include <gtest/gtest.h>

namespace cleavix {
namespace {

TEST(ProgressFiguresTest, FiguresFollowTheToolsLine) {
    struct Case {
        const char* what;
        ProgressFigures figures;
        const char* shown;
    };
    const Case cases[] = {
        {"at the start", {0, 2000000, 0, 300000, 7}, "0% 1/7 個目"},
        {"rate, time left and piece",
         {500000, 2000000, 1.0, 300000, 7},
         "25% 0.5 MB/s 残り 0:03 2/7 個目"},
        {"no rate in the first half second", {500000, 2000000, 0.4, 0, 0}, "25%"},
        {"an unknown total: the rate alone", {2500000, 0, 2.0, 0, 0}, "1.2 MB/s"},
        {"more done than the total counts", {3000, 2000, 0, 1000, 3}, "100% 3/3 個目"},
        {"the empty last piece of an exact multiple", {2000, 2000, 0, 1000, 3}, "100% 3/3 個目"},
        {"hours left", {1000000, 4000000000, 1.0, 0, 0}, "0% 1.0 MB/s 残り 1:06:39"},
        // 44 columns with the piece: it is given up.
        {"too long for the line",
         {999000000000, 999999999999, 100.0, 1440000, 694445},
         "99% 9990.0 MB/s 残り 0:01"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressFiguresText(c.figures), c.shown) << c.what;
}

TEST(ProgressFiguresTest, ElapsedTimeAndTheStatusLine) {
    EXPECT_EQ(ElapsedText(65.4), "経過 1:05");
    EXPECT_EQ(ElapsedText(3725), "経過 1:02:05");
    // The figures take the second line, whatever stood there before.
    EXPECT_EQ(StatusWithFigures("分割処理中・・・", "10%"), "分割処理中・・・\n10%");
    EXPECT_EQ(StatusWithFigures("分割処理中・・・\n10%", "20%"), "分割処理中・・・\n20%");
    EXPECT_EQ(StatusWithFigures("中断しています・・・\n20%", ""), "中断しています・・・");
}

}  // namespace
}  // namespace cleavix
