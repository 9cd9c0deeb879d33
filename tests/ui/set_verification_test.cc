// The main menu's check of a set: on a thread of its own, its report in a
// box naming what is damaged and whether the volumes rebuild it.
#include "ui/set_verification.h"

#include <cstdio>

#include "resources/resource_ids.h"
#include "tests/ui/job_fixture.h"
#include "ui/main_window.h"
#include "ui/split_dialog.h"

namespace cleavix {
namespace {

class SetVerificationTest : public JobFixture {
  protected:
    ~SetVerificationTest() override { app.verification.reset(); }

    // A numbered set of three pieces of 1 KB with one recovery volume.
    void MakeSet() {
        WriteBytes(dir / "f", PatternBytes(2500));
        app.settings.compressAlways = Switch::kOff;
        ui.OnNextModal(kSplitDialog, [&](WindowHandle d) {
            ui.Drop(d, {dir / "f"});
            ui.Type(d, kPieceSizeField, "1");
            ui.Type(d, kSplitRecoveryField, "1");
            ui.Click(d, kSplitStartButton);
            EXPECT_TRUE(FinishJob());
        });
        RunSplitDialog(ui, app, app.mainWindow);
        ASSERT_TRUE(FileExists(dir / "info.vol00+01.par2"));
    }

    // Chooses the set from the menu and waits for the report's box.
    std::string Verify() {
        ui.ClearMessageBoxes();
        ui.AnswerNextOpenFile(dir / "info.set");
        OnMainWindowCommand(ui, app, app.mainWindow, kVerifyCommand);
        EXPECT_TRUE(ui.TimerArmed(app.mainWindow, kVerifyTimer));
        EXPECT_TRUE(ui.MessageBoxes().empty()) << "the check runs on after the command";
        EXPECT_TRUE(ui.PumpUntil([&] { return app.verification && app.verification->Done(); },
                                 std::chrono::seconds(20)));
        VerifyTick(ui, app, app.mainWindow);
        EXPECT_FALSE(ui.TimerArmed(app.mainWindow, kVerifyTimer));
        if (ui.MessageBoxes().size() != 1) return "no single box";
        return ui.MessageBoxes().front().text;
    }
};

TEST_F(SetVerificationTest, ReportsWholeRebuildableAndNotRebuildableSets) {
    MakeSet();
    EXPECT_EQ(Verify(), dir / "info.set" +
                            "\nこのセットは完全です。\n分割ファイル 3 "
                            "個がすべて揃っていて、結合すると元のファイルに戻ります。");

    WriteBytes(dir / "data3", "damaged");
    ASSERT_EQ(std::remove((dir / "data2").c_str()), 0);
    // Two pieces wrong and one volume: not enough.
    EXPECT_EQ(Verify(), dir / "info.set" +
                            "\nこのセットには壊れた分割ファイルがあり、復元できません。\n"
                            "復元するには、回復ボリュームがあと 1 個必要です。\n"
                            "壊れた分割ファイル：\n"
                            "  data2 : 見つかりません\n"
                            "  data3 : 大きさが違います");

    WriteBytes(dir / "data3", PatternBytes(2500).substr(2000));
    EXPECT_EQ(Verify(), dir / "info.set" +
                            "\nこのセットには壊れた分割ファイルがありますが、"
                            "回復ボリュームから復元できます。\n"
                            "結合すると、復元してから結合します。\n"
                            "壊れた分割ファイル：\n"
                            "  data2 : 見つかりません");
}

TEST_F(SetVerificationTest, AnUnreadableSetAndACancelledChoice) {
    EXPECT_EQ(Verify(), dir / "info.set" + "\n設定ファイルを読み込めませんでした。");
    OnMainWindowCommand(ui, app, app.mainWindow, kVerifyCommand);  // no file chosen
    EXPECT_FALSE(ui.TimerArmed(app.mainWindow, kVerifyTimer));
    EXPECT_EQ(app.verification, nullptr);
}

TEST_F(SetVerificationTest, ManyDamagedPiecesAreCountedPastTheFirstNames) {
    VerifyReport report;
    report.setFileRead = true;
    report.pieces = 20;
    for (int i = 1; i <= 15; ++i)
        report.problems.push_back({i, "data" + std::to_string(i), PieceFault::kDigestMismatch});
    const std::string text = VerifyReportText(report, "/s/info.set");
    EXPECT_NE(text.find("  data12 : チェックサムが合いません\nほか 3 個"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("data13"), std::string::npos);
}

}  // namespace
}  // namespace cleavix
