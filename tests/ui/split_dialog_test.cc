// The split dialog: its list, previews, presets, checks, and real splits.
#include "ui/split_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "common/translation.h"
#include "engine/messages.h"
#include "platform/testing/faulty_file_system.h"
#include "resources/resource_ids.h"
#include "tests/ui/job_fixture.h"
#include "ui/job_start.h"
#include "ui/split_texts.h"
#include "ui/ui_job_owner.h"
#include "workers/worker_texts.h"

namespace cleavix {
namespace {

class SplitDialogTest : public JobFixture {
  protected:
    // Opens the dialog; script acts in it with its state.
    void Run(std::function<void(WindowHandle)> script) {
        ui.OnNextModal(kSplitDialog, script);
        RunSplitDialog(ui, app, app.mainWindow);
    }
    std::vector<std::string> Listed(WindowHandle d) { return ui.Window(d).controls[1032].items; }
    std::string Status(WindowHandle d) { return ui.GetText(d, kSplitStatusText, 1000); }

    // Splits a file of three pieces; returns once the worker waits for its
    // end to be handled on this thread, so the job still runs.
    bool StartAndHoldItsEnd(WindowHandle d) {
        WriteBytes(dir / "f", PatternBytes(3000));
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kSplitStartButton);
        while (!ui.HasPendingUiCalls() && JobIsRunning()) std::this_thread::yield();
        return JobIsRunning();
    }
};

TEST_F(SplitDialogTest, ListComparesWholePathsAndFoldersAddWhatIsNotListed) {
    mkdir((dir / "data").c_str(), 0700);
    mkdir((dir / "data/sub").c_str(), 0700);
    WriteBytes(dir / "data/f.txt", std::string(1000, 'f'));
    WriteBytes(dir / "data/G.txt", std::string(2000, 'g'));
    WriteBytes(dir / "data/sub/deep.txt", "deep");
    ASSERT_EQ(mkfifo((dir / "data/pipe").c_str(), 0600), 0);  // would block a reader for good
    WriteBytes(dir / "a.txt.bak", std::string(10, 'b'));
    WriteBytes(dir / "a.txt", std::string(5, 'a'));
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "a.txt.bak"});
        ui.Drop(d, {dir / "a.txt"});
        ui.Drop(d, {dir / "a.txt"});
        ui.Drop(d, {dir / "data/f.txt"});
        ui.Drop(d, {dir / "data"});
        EXPECT_EQ(Listed(d), (std::vector<std::string>{dir / "a.txt", dir / "a.txt.bak",
                                                       dir / "data/f.txt", dir / "data/G.txt"}));
        EXPECT_EQ(Status(d), "総ファイルサイズ 3KB");  // 3015 bytes, each file once
    });
}

TEST_F(SplitDialogTest, CommandLineAndDroppedLaunchesFillTheList) {
    mkdir((dir / "d").c_str(), 0700);
    WriteBytes(dir / "d/one two.txt", std::string(1500, 'x'));
    WriteBytes(dir / "d/b.txt", "b");
    app.launch.state = kLaunchSplit;
    app.launch.arguments = {dir / "d/one two.txt", dir / "d", dir / "missing", ""};
    Run([&](WindowHandle d) {
        EXPECT_EQ(Listed(d), (std::vector<std::string>{dir / "d/b.txt", dir / "d/one two.txt"}));
        EXPECT_EQ(Status(d), "総ファイルサイズ 1KB");
    });
    EXPECT_EQ(app.launch.state, kLaunchNone);

    app.launch.state = kLaunchDropped;
    app.launch.path = dir / "d";
    Run([&](WindowHandle d) { EXPECT_EQ(Listed(d).size(), 2u); });
    EXPECT_EQ(app.launch.state, kLaunchNone);
}

TEST_F(SplitDialogTest, PreviewsCountPiecesOnceASizeIsKnown) {
    struct Case {
        std::int64_t bytes;
        std::int64_t kb;
        const char* text;
    };
    const Case cases[] = {
        {3000000, 1440, "総ファイルサイズ 3000KB ： 分割後のファイル数 3"},
        // An exact multiple ends with an empty piece, as the split makes it.
        {2880000, 1440, "総ファイルサイズ 2880KB ： 分割後のファイル数 3"},
        {0, 1440, "総ファイルサイズ 0KB ： 分割後のファイル数 1"},
        {999, 1440, "総ファイルサイズ 0KB ： 分割後のファイル数 1"},
        {999, 0, "総ファイルサイズ 0KB"},
        {5000000000, 1000000, "総ファイルサイズ 5000000KB ： 分割後のファイル数 6"},
    };
    for (const Case& c : cases) EXPECT_EQ(SizePreviewText(c.bytes, c.kb), c.text);
    EXPECT_EQ(SizePreviewText(0, 1440, false), "総ファイルサイズ 0KB ： 分割後のファイル数 0")
        << "nothing listed makes no piece";
}

TEST(ProgressPercentTest, StaysWithinTheBarsRange) {
    struct Case {
        std::int64_t done;
        std::int64_t total;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 0},
        {5, 0, 0},  // a total never measured (a typed path, a missing first piece)
        {-1, 100, 0},
        {50, 100, 50},
        {99999999, 100000000, 99},
        {100000000, 100000000, 100},
        {150, 100, 100},  // a source that grew while it was read
        {INT64_MAX, 1, 100},
        {INT64_MAX - 1, INT64_MAX, 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << " of " << c.total;
    }
}

TEST_F(SplitDialogTest, PresetSetsTheSizeAndLeavesAnEmptyListsStatus) {
    WriteBytes(dir / "f", std::string(3000, 'x'));
    Run([&](WindowHandle d) {
        ui.AnswerNextPopup(40021);
        ui.Click(d, kMediaButton);
        EXPECT_EQ(ui.PopupRequests(), (std::vector<std::pair<int, int>>{{kMediaMenu, 0}}));
        EXPECT_EQ(ui.GetText(d, kPieceSizeField), "100000");
        EXPECT_EQ(Status(d), "待機中・・・");
        ui.Drop(d, {dir / "f"});
        ui.Command(d, 40016);
        EXPECT_EQ(ui.GetText(d, kPieceSizeField), "1440");
        EXPECT_EQ(Status(d), "総ファイルサイズ 3KB ： 分割後のファイル数 1");
        // Remove with nothing selected recounts what is listed.
        ui.Click(d, kSplitRemoveButton);
        EXPECT_EQ(Listed(d).size(), 1u);
        ui.Select(d, 1032, 0);
        ui.Click(d, kSplitRemoveButton);
        EXPECT_TRUE(Listed(d).empty());
        EXPECT_EQ(Status(d), "総ファイルサイズ 0KB ： 分割後のファイル数 0");
    });
}

// The presets of today's media, from the その他 submenu, against a list of
// 9.4 GB (a sparse file): the field holds KB, the count needs 64 bits.
TEST_F(SplitDialogTest, LargePresetsFillTheFieldAndCountThePieces) {
    const std::string big = dir / "big.iso";
    WriteBytes(big, "");
    ASSERT_EQ(truncate(big.c_str(), 9400000001), 0);
    struct Case {
        int command;
        const char* field;
        int pieces;
    };
    const Case cases[] = {
        {40029, "4294967", 3},  {40030, "4690000", 3},  {40031, "8500000", 2},
        {40032, "24200000", 1}, {40033, "48400000", 1}, {40034, "7259", 1295},
        {40035, "18221", 516},
    };
    Run([&](WindowHandle d) {
        ui.Drop(d, {big});
        for (const Case& c : cases) {
            ui.AnswerNextPopup(c.command);
            ui.Click(d, kMediaButton);
            EXPECT_EQ(ui.GetText(d, kPieceSizeField), c.field) << c.command;
            EXPECT_EQ(Status(d), "総ファイルサイズ 9400000KB ： 分割後のファイル数 " +
                                     std::to_string(c.pieces))
                << c.command;
        }
    });
}

TEST_F(SplitDialogTest, StartChecksTheSizeTheFloppyLimitAndTheList) {
    Run([&](WindowHandle d) {
        ui.Click(d, kSplitStartButton);
        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>{"ファイルの分割サイズが設定されていません。"});
        ui.ClearMessageBoxes();
        ui.Type(d, kPieceSizeField, "2000");
        ui.Click(d, kDestinationButton);
        EXPECT_EQ(ui.GetText(d, kDestinationButton), "フロッピーディスク");
        ui.AnswerNextMessageBox(MessageAnswer::kNo);
        ui.Click(d, kSplitStartButton);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].buttons, MessageButtons::kYesNo);
        EXPECT_EQ(ui.GetText(d, kPieceSizeField), "2000");
        ui.ClearMessageBoxes();
        ui.AnswerNextMessageBox(MessageAnswer::kYes);
        ui.Click(d, kSplitStartButton);
        EXPECT_EQ(ui.GetText(d, kPieceSizeField), "1440") << "the field shows the size in force";
        ASSERT_EQ(ui.MessageBoxes().size(), 2u);
        EXPECT_EQ(ui.MessageBoxes()[1].text,
                  "ファイルが指定されていません。\n追加ボタンを押して、分割したいファイルをリストに"
                  "追加して下さい。");
        EXPECT_EQ(ui.MessageBoxes()[1].owner, d);
        ui.ClearMessageBoxes();
        ui.Click(d, kSplitStartButton);  // exactly 1440 asks nothing
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    });
    EXPECT_FALSE(JobIsRunning());
}

TEST_F(SplitDialogTest, ASizeOfNoKilobytesIsNoSize) {
    WriteBytes(dir / "f", PatternBytes(3000));
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        for (const char* typed : {"0", "abc", "-5", " +0kb"}) {
            ui.ClearMessageBoxes();
            ui.Type(d, kPieceSizeField, typed);
            ui.Click(d, kSplitStartButton);
            EXPECT_EQ(BoxTexts(),
                      std::vector<std::string>{"ファイルの分割サイズが設定されていません。"})
                << typed;
            EXPECT_FALSE(JobIsRunning()) << typed;
        }
    });
    struct stat info {};
    EXPECT_NE(stat((dir / "data1").c_str(), &info), 0) << "no empty piece";
}

TEST_F(SplitDialogTest, SwitchesAndNavigator) {
    Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kSplitNavigatorText, 1000), kSplitOpeningGuide);
        EXPECT_EQ(ui.GetText(d, kSplitPasswordField), "nothing");
        ui.Click(d, kPasswordButton);
        EXPECT_EQ(ui.GetText(d, kPasswordButton), "パスワード/ON");
        ui.Type(d, kSplitPasswordField, "");
        ui.Click(d, kPasswordButton);
        EXPECT_EQ(ui.GetText(d, kPasswordButton), "パスワード/OFF");
        EXPECT_EQ(ui.GetText(d, kSplitPasswordField), "nothing");
        ui.Click(d, kScrambleButton);
        EXPECT_EQ(ui.GetText(d, kScrambleButton), "ファイル名作成/ON");
        ui.Click(d, kDestinationButton);
        EXPECT_EQ(ui.GetText(d, kDestinationButton), "フロッピーディスク");
        ui.Click(d, kSplitBackButton);
        EXPECT_EQ(ui.GetText(d, kSplitNavigatorText, 1000), SplitNavigatorText(6, false));
        ui.Click(d, kSplitForwardButton);
        EXPECT_EQ(ui.GetText(d, kSplitNavigatorText, 1000), kSplitPage1Forward);
        ui.Click(d, kSplitForwardButton);
        EXPECT_EQ(ui.GetText(d, kSplitNavigatorText, 1000), kSplitPage2Forward);
        ui.Click(d, kSplitBackButton);
        EXPECT_EQ(ui.GetText(d, kSplitNavigatorText, 1000), kSplitPagesBack[0]);
    });
    // Every opening starts with the switches off: one click turns each on.
    Run([&](WindowHandle d) {
        ui.Click(d, kPasswordButton);
        EXPECT_EQ(ui.GetText(d, kPasswordButton), "パスワード/ON");
        ui.Click(d, kScrambleButton);
        EXPECT_EQ(ui.GetText(d, kScrambleButton), "ファイル名作成/ON");
        ui.Click(d, kDestinationButton);
        EXPECT_EQ(ui.GetText(d, kDestinationButton), "フロッピーディスク");
    });
}

// The browse button's folder is the third place the destination button
// goes round to, and the pieces go there, none beside the file.
TEST_F(SplitDialogTest, AChosenFolderTakesThePieces) {
    const std::string data = PatternBytes(2500);
    WriteBytes(dir / "f", data);
    TempFolder chosen;
    const std::string folder = chosen.path().substr(0, chosen.path().size() - 1);
    app.settings.compressAlways = Switch::kOff;
    Run([&](WindowHandle d) {
        ui.Click(d, kDestinationBrowseButton);  // cancelled: nothing changes
        EXPECT_EQ(ui.GetText(d, kDestinationButton), kSameFolderText);
        ui.AnswerNextChooseFolder(folder);
        ui.Click(d, kDestinationBrowseButton);
        EXPECT_EQ(ui.GetText(d, kDestinationButton, 1000), folder + "/");
        const std::string round[] = {std::string(kSameFolderText), std::string(kFloppyText),
                                     folder + "/"};
        for (const std::string& place : round) {
            ui.Click(d, kDestinationButton);
            EXPECT_EQ(ui.GetText(d, kDestinationButton, 1000), place);
        }
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d));
    });
    EXPECT_EQ(
        ReadBytes(chosen / "data1") + ReadBytes(chosen / "data2") + ReadBytes(chosen / "data3"),
        data);
    EXPECT_TRUE(FileExists(chosen / "info.set"));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"f"});
    // Every opening starts at the file's own folder.
    Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kDestinationButton), kSameFolderText);
        ui.Click(d, kDestinationButton);
        EXPECT_EQ(ui.GetText(d, kDestinationButton), kFloppyText);
    });
}

// The field opens with the settings' count and changes it for this split
// alone; a count the pieces cannot use is refused before anything starts.
TEST_F(SplitDialogTest, TheRecoveryFieldGivesThisSplitsVolumes) {
    WriteBytes(dir / "f", PatternBytes(2500));  // 3 pieces of 1 KB
    app.settings.compressAlways = Switch::kOff;
    app.settings.recoveryVolumes = 7;
    Run([&](WindowHandle d) {
        EXPECT_EQ(ui.GetText(d, kSplitRecoveryField), "7");
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        const struct {
            const char* typed;
            std::string box;
        } refused[] = {
            {"7", "回復ファイルの数は、分割後のファイル数 3 以下にして下さい。"},
            {"4", "回復ファイルの数は、分割後のファイル数 3 以下にして下さい。"},
            {"x", "回復ファイルの数は 0 から 32768 までの数字で記入して下さい。"},
            {"-1", "回復ファイルの数は 0 から 32768 までの数字で記入して下さい。"},
        };
        for (const auto& c : refused) {
            ui.Type(d, kSplitRecoveryField, c.typed);
            ui.Click(d, kSplitStartButton);
            EXPECT_FALSE(JobIsRunning()) << c.typed;
            ASSERT_FALSE(ui.MessageBoxes().empty());
            EXPECT_EQ(ui.MessageBoxes().back().text, c.box) << c.typed;
        }
        ui.Type(d, kSplitRecoveryField, "2");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
    });
    EXPECT_TRUE(FileExists(dir / "info.par2"));
    EXPECT_TRUE(FileExists(dir / "info.vol00+01.par2"));
    EXPECT_TRUE(FileExists(dir / "info.vol01+01.par2"));
    EXPECT_FALSE(FileExists(dir / "info.vol02+01.par2"));
    EXPECT_EQ(app.settings.recoveryVolumes, 7) << "the settings keep their own count";
    Run([&](WindowHandle d) { EXPECT_EQ(ui.GetText(d, kSplitRecoveryField), "7"); });
}

// What is known only once the job runs is refused before any piece all
// the same, in a box over the dialog, which stays open: volumes over the
// pieces of an archive, and a disk without room for pieces and volumes.
TEST_F(SplitDialogTest, VolumesOverAnArchivesPiecesAndADiskTooSmallAreRefused) {
    WriteBytes(dir / "p", std::string(30000, 'p'));
    WriteBytes(dir / "q", std::string(30000, 'q'));  // the two pack into one piece
    WriteBytes(dir / "f", PatternBytes(2500));
    FaultyFileSystem faulty(files);
    faulty.FakeFreeSpace([](const std::string&) { return SpaceInfo{0, 2000, 512, 1, 1 << 20}; });
    app.settings.compressAlways = Switch::kOff;
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "p", dir / "q"});
        ui.Type(d, kPieceSizeField, "100");
        ui.Type(d, kSplitRecoveryField, "2");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text,
                  "回復ファイルの数は、分割後のファイル数 1 以下にして下さい。");
        EXPECT_TRUE(ui.IsOpen(d));
    });
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f", "p", "q"}));

    ui.ClearMessageBoxes();
    app.files = &faulty;
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Type(d, kSplitRecoveryField, "1");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        ASSERT_FALSE(ui.MessageBoxes().empty());
        const std::string box = ui.MessageBoxes()[0].text;
        EXPECT_EQ(box.rfind("ディスクの空き容量が足りません。", 0), 0u) << box;
        EXPECT_NE(box.find("\n" + dir.path() + ": "), std::string::npos) << box;
        EXPECT_TRUE(ui.IsOpen(d));
    });
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f", "p", "q"}));
}

TEST_F(SplitDialogTest, LeadingNumberReadsLikeTheClassicConversion) {
    EXPECT_EQ(LeadingNumber("1440"), 1440);
    EXPECT_EQ(LeadingNumber("  12kb"), 12);
    EXPECT_EQ(LeadingNumber("1.4"), 1);
    EXPECT_EQ(LeadingNumber("-5"), -5);
    EXPECT_EQ(LeadingNumber("abc"), 0);
    // A number too large for bytes stops where KB times 1000 still fits.
    EXPECT_EQ(LeadingNumber("99999999999999999999"), INT64_MAX / 1000);
    EXPECT_EQ(LeadingNumber("-99999999999999999999"), -(INT64_MAX / 1000));
    EXPECT_EQ(SizePreviewText(3000, LeadingNumber("99999999999999999999")),
              "総ファイルサイズ 3KB ： 分割後のファイル数 1");
}

TEST_F(SplitDialogTest, SplitsFromTheFirstEntryInListOrderAndCloses) {
    mkdir((dir / "x").c_str(), 0700);
    mkdir((dir / "y").c_str(), 0700);
    WriteBytes(dir / "y/b.txt", "unused");
    const std::string data = PatternBytes(2500);
    WriteBytes(dir / "x/A.txt", data);
    app.settings.compressAlways = Switch::kOff;
    const WindowHandle main = app.mainWindow;
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "y/b.txt"});
        ui.Drop(d, {dir / "x/A.txt"});
        ui.Click(d, kSplitRemoveButton);
        ui.Select(d, 1032, 1);  // y/b.txt, added first, sorts after x/A.txt
        ui.Click(d, kSplitRemoveButton);
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kSplitStartButton);
        EXPECT_EQ(ui.TimerPeriod(d, kProgressTimer), 50);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d)) << "a split that succeeded closes its dialog";
        EXPECT_EQ(ui.Window(d).controls[1031].progress, 100);
    });
    EXPECT_EQ(ReadBytes(dir / "x/data1") + ReadBytes(dir / "x/data2") + ReadBytes(dir / "x/data3"),
              data);
    EXPECT_TRUE(FileExists(dir / "x/info.set"));
    EXPECT_FALSE(FileExists(dir / "y/data1"));
    for (const RecordedMessageBox& box : ui.MessageBoxes()) EXPECT_NE(box.owner, main);
}

// "data" gives 29 names: 30,000 bytes in pieces of 1 KB need 31, and
// pieces of 1,035 bytes (2 KB) would do. The preview says so once the seed
// is typed, and the refused start says it as the tool does.
TEST_F(SplitDialogTest, AScrambledSeedThatRunsOutSaysItsLimit) {
    WriteBytes(dir / "f", PatternBytes(30000));
    const std::string counts = "総ファイルサイズ 30KB ： 分割後のファイル数 31";
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kScrambleButton);
        ui.Type(d, kSeedField, "data");
        ui.LeaveField(d, kSeedField);
        EXPECT_EQ(Status(d), "分割後のファイル数 31 ： 名前は 29 個まで\n最小の分割サイズ 2KB");
        ui.Type(d, kSeedField, "Ab01");  // 3,915 names
        ui.LeaveField(d, kSeedField);
        EXPECT_EQ(Status(d), counts);
        ui.Type(d, kSeedField, "a/b");  // no name at all, so no size fits
        ui.LeaveField(d, kSeedField);
        EXPECT_EQ(Status(d), "分割後のファイル数 31 ： 名前は 0 個まで");
        ui.Type(d, kSeedField, "data");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_TRUE(ui.IsOpen(d));
        const std::string refused = std::string(kMsgCannotCreate) + "\n" +
                                    FillNumbers(kMsgScrambledLimitPattern, {29}) + "\n" +
                                    FillNumbers(kMsgScrambledPieceSizePattern, {2});
        const auto texts = BoxTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), refused), texts.end())
            << ::testing::PrintToString(texts);
        // Numbered names have no limit.
        ui.Click(d, kScrambleButton);
        EXPECT_EQ(Status(d), counts);
    });
    EXPECT_EQ(ReadBytes(dir / "f"), PatternBytes(30000));
}

// With a password the pieces hold the age stream: here (age's own work
// factor, one chunk) the file and 182 bytes. In pieces of 1,000 bytes a
// file of 2,817 bytes fills three, one of 2,818 ends exactly on the third
// (an empty fourth follows) and one of 2,819 spills into a fourth. The
// preview, the recovery field's limit and the split itself count those;
// the keystream's pieces are the file's.
TEST_F(SplitDialogTest, CountsArePiecesOfTheStoredStream) {
    app.settings.compressAlways = Switch::kOff;
    const struct {
        std::int64_t bytes;
        std::int64_t pieces;    // the age stream's, the empty last one included
        std::int64_t withData;  // of those, the ones holding bytes
    } cases[] = {{2817, 3, 3}, {2818, 4, 3}, {2819, 4, 4}};
    const auto counts = [](std::int64_t pieces) {
        return "総ファイルサイズ 2KB ： 分割後のファイル数 " + std::to_string(pieces);
    };
    for (const auto& c : cases) {
        TempFolder here;
        WriteBytes(here / "f", PatternBytes(c.bytes));
        ui.ClearMessageBoxes();
        Run([&](WindowHandle d) {
            ui.Drop(d, {here / "f"});
            ui.Type(d, kPieceSizeField, "1");
            ui.Click(d, kPasswordButton);
            ui.Type(d, kSplitPasswordField, "stored");
            ui.LeaveField(d, kSplitPasswordField);
            EXPECT_EQ(Status(d), counts(c.pieces)) << c.bytes;
            ui.Click(d, kCipherButton);
            EXPECT_EQ(Status(d), counts(3)) << c.bytes << " keystream";
            ui.Click(d, kCipherButton);
            EXPECT_EQ(Status(d), counts(c.pieces)) << c.bytes;

            ui.Type(d, kSplitRecoveryField, std::to_string(c.withData + 1));
            ui.Click(d, kSplitStartButton);
            EXPECT_FALSE(JobIsRunning()) << c.bytes;
            ASSERT_FALSE(ui.MessageBoxes().empty()) << c.bytes;
            EXPECT_EQ(ui.MessageBoxes().back().text, FillNumbers(kRecoveryOverPieces, {c.withData}))
                << c.bytes;
            ui.Type(d, kSplitRecoveryField, std::to_string(c.withData));
            ui.Click(d, kSplitStartButton);
            EXPECT_TRUE(FinishJob()) << c.bytes;
            EXPECT_EQ(ui.Window(d).controls[kSplitProgressBar].progress, 100) << c.bytes;
        });
        std::int64_t made = 0;
        while (FileExists(here / ("data" + std::to_string(made + 1)))) ++made;
        EXPECT_EQ(made, c.pieces) << c.bytes;
    }
}

// "data" gives 29 names: a file of 28,818 bytes fills 29 pieces of 1 KB,
// and its age stream of 29,000 bytes needs a thirtieth, empty one.
TEST_F(SplitDialogTest, AScrambledSeedsLimitCountsTheStoredStream) {
    WriteBytes(dir / "f", PatternBytes(28818));
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kScrambleButton);
        ui.Type(d, kSeedField, "data");
        ui.LeaveField(d, kSeedField);
        EXPECT_EQ(Status(d), "総ファイルサイズ 28KB ： 分割後のファイル数 29");
        ui.Click(d, kPasswordButton);
        ui.Type(d, kSplitPasswordField, "stored");
        ui.LeaveField(d, kSplitPasswordField);
        EXPECT_EQ(Status(d), "分割後のファイル数 30 ： 名前は 29 個まで\n最小の分割サイズ 2KB");
    });
}

// The tick puts the figures under the job's status: 3,000 bytes in pieces
// of 1 KB make 4 (the last empty); the archive step shows its bytes' share
// without pieces.
TEST_F(SplitDialogTest, TheProgressTickShowsTheFiguresUnderTheStatus) {
    app.settings.compressAlways = Switch::kOff;
    Run([&](WindowHandle d) {
        ASSERT_TRUE(StartAndHoldItsEnd(d));
        ASSERT_TRUE(ui.FireTimer(d, kProgressTimer));
        const std::string status = Status(d);
        const std::size_t lineEnd = status.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << status;
        // The worker waits for this thread: its bytes stand still.
        const std::string percent =
            std::to_string(ProgressPercent(app.progress.bytesDone, app.progress.totalBytes)) + "%";
        EXPECT_EQ(status.substr(lineEnd + 1, percent.size()), percent) << status;
        EXPECT_EQ(status.substr(status.size() - std::string("/4 個目").size()), "/4 個目")
            << status;
        ui.SetText(d, kSplitStatusText, kStatusCompressing);
        ASSERT_TRUE(ui.FireTimer(d, kProgressTimer));
        EXPECT_EQ(Status(d).rfind(std::string(kStatusCompressing) + "\n" + percent, 0), 0u)
            << Status(d);
        EXPECT_EQ(Status(d).find("個目"), std::string::npos) << Status(d);
        EXPECT_TRUE(FinishJob());
    });
}

TEST_F(SplitDialogTest, EmptyFileSplitClosesAndAFailedSplitStaysOpen) {
    WriteBytes(dir / "empty", "");
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "empty"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d));
    });
    // The pieces' names are taken now: the next split fails and stays.
    WriteBytes(dir / "f", "content");
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_TRUE(ui.IsOpen(d));
        EXPECT_FALSE(ui.TimerArmed(d, kProgressTimer));
        // The specified text stays whole, the taken name and the reason
        // under it: every name is looked at before the first piece, the set
        // file's first.
        const auto texts = BoxTexts();
        const std::string taken =
            "ファイルがオープンできません。\ninfo.set: " + DescribeError(EEXIST);
        EXPECT_NE(std::find(texts.begin(), texts.end(), taken), texts.end())
            << ::testing::PrintToString(texts);
    });
}

TEST_F(SplitDialogTest, OneJobAtATimeAndAWorkerOutlivesItsDialog) {
    WriteBytes(dir / "f", PatternBytes(3000));
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        // The start notice comes from the worker; close the dialog under it.
        ui.OnMessageBox([&](const RecordedMessageBox& box) {
            if (box.text == "分割処理を開始します。") ui.EndDialog(d, 0);
        });
        ui.Click(d, kSplitStartButton);
    });
    ui.OnMessageBox(nullptr);
    EXPECT_TRUE(FinishJob());
    const auto boxes = ui.MessageBoxes();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.back().owner, app.mainWindow) << "boxes after Cancel belong to the main window";
    EXPECT_EQ(ReadBytes(dir / "data1").size(), 1000u);
}

TEST_F(SplitDialogTest, AWorkersBoxTakesItsOwnerWhenItIsShown) {
    WriteBytes(dir / "f", PatternBytes(3000));
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "1");
        ui.Click(d, kSplitStartButton);
        // The worker has asked for its start notice; the dialog goes first.
        while (!ui.HasPendingUiCalls() && JobIsRunning()) std::this_thread::yield();
        ui.EndDialog(d, 0);
    });
    EXPECT_TRUE(FinishJob());
    const auto boxes = ui.MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text, "分割処理を開始します。");
    for (const RecordedMessageBox& box : boxes) {
        EXPECT_EQ(box.owner, app.mainWindow) << box.text << ": shown after its dialog had gone";
    }
}

TEST_F(SplitDialogTest, SecondStartDuringAJobIsRefused) {
    Run([&](WindowHandle d) {
        ASSERT_TRUE(StartAndHoldItsEnd(d));
        const std::size_t before = ui.MessageBoxes().size();
        ui.Click(d, kSplitStartButton);
        const auto texts = BoxTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + before, texts.end()),
                  std::vector<std::string>{"前の作業がまだ終わっていません。\n作業が終わってから、"
                                           "もう一度やり直して下さい。"});
        EXPECT_TRUE(FinishJob());
    });
    const auto texts = BoxTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "分割処理を開始します。"), 1);
}

// Cancel, the frame's close button and the main window's all stop the job,
// which takes away what it made, says so as the tool does, and closes the
// dialog; a No to the question leaves the job running.
TEST_F(SplitDialogTest, StoppingAJobRemovesItsPiecesAndClosesTheDialog) {
    const std::string stopped = kMsgSplitInterrupted;
    enum class Way { CancelButton, FrameYes, FrameNo, MainWindowYes };
    for (const Way way : {Way::CancelButton, Way::FrameYes, Way::FrameNo, Way::MainWindowYes}) {
        SCOPED_TRACE(static_cast<int>(way));
        ui.ClearMessageBoxes();
        app.quitWhenJobEnds = false;
        Run([&](WindowHandle d) {
            ASSERT_TRUE(StartAndHoldItsEnd(d));
            switch (way) {
                case Way::CancelButton: {
                    const std::size_t before = ui.MessageBoxes().size();
                    ui.Click(d, kSplitCancelButton);
                    EXPECT_EQ(ui.MessageBoxes().size(), before) << "Cancel asks nothing";
                    break;
                }
                case Way::FrameYes:
                case Way::FrameNo:
                    ui.AnswerNextMessageBox(way == Way::FrameYes ? MessageAnswer::kYes
                                                                 : MessageAnswer::kNo);
                    ui.RequestClose(d);
                    EXPECT_EQ(ui.MessageBoxes().back().text, "実行中の作業を中断しますか？");
                    break;
                case Way::MainWindowYes:
                    ui.AnswerNextMessageBox(MessageAnswer::kYes);
                    EXPECT_FALSE(MainWindowMayClose(ui, app)) << "the job ends first";
                    EXPECT_FALSE(ui.QuitCode());
                    break;
            }
            EXPECT_TRUE(ui.IsOpen(d)) << "the dialog waits for the job to stop";
            EXPECT_TRUE(FinishJob());
            const auto texts = BoxTexts();
            const bool wasStopped = std::find(texts.begin(), texts.end(), stopped) != texts.end();
            EXPECT_EQ(wasStopped, way != Way::FrameNo) << ::testing::PrintToString(texts);
            EXPECT_EQ(FileExists(dir / "data1"), way == Way::FrameNo);
            EXPECT_EQ(FileExists(dir / "info.set"), way == Way::FrameNo);
            EXPECT_FALSE(ui.IsOpen(d));
            if (way == Way::MainWindowYes) {
                EXPECT_EQ(ui.QuitCode(), 0);
            }
        });
        for (const char* made :
             {"data1", "data2", "data3", "data4", "auto.bat", "info.set", "info.sha256"})
            std::remove((dir / made).c_str());
    }
    EXPECT_TRUE(MainWindowMayClose(ui, app)) << "no job: the window closes at once";
}

// A No keeps the program and the job; the frame of an idle dialog is its
// Cancel.
TEST_F(SplitDialogTest, AnsweringNoToQuittingKeepsTheJobAndAnIdleFrameCloses) {
    Run([&](WindowHandle d) {
        ASSERT_TRUE(StartAndHoldItsEnd(d));
        ui.AnswerNextMessageBox(MessageAnswer::kNo);
        EXPECT_FALSE(MainWindowMayClose(ui, app));
        EXPECT_FALSE(app.progress.cancelled.load());
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.QuitCode());
        EXPECT_EQ(ReadBytes(dir / "data1").size(), 1000u);
    });
    Run([&](WindowHandle d) {
        const std::size_t before = ui.MessageBoxes().size();
        ui.RequestClose(d);
        EXPECT_FALSE(ui.IsOpen(d));
        EXPECT_EQ(ui.MessageBoxes().size(), before) << "nothing runs: nothing to ask";
    });
}

// Every file of a drop and of the open-file dialog is listed, a folder
// giving its files.
TEST_F(SplitDialogTest, EveryDroppedAndChosenFileIsListed) {
    mkdir((dir / "sub").c_str(), 0700);
    for (const char* name : {"a", "b", "c", "sub/d", "sub/e", "f", "g"})
        WriteBytes(dir / name, "1");
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "a", dir / "b", dir / "sub", dir / "c"});
        EXPECT_EQ(Listed(d), (std::vector<std::string>{dir / "a", dir / "b", dir / "c",
                                                       dir / "sub/d", dir / "sub/e"}));
        ui.AnswerNextOpenFiles({dir / "f", dir / "a", dir / "g"});
        ui.Click(d, kSplitAddButton);
        EXPECT_EQ(Listed(d).size(), 7u);
        EXPECT_EQ(Status(d), "総ファイルサイズ 0KB");
        EXPECT_EQ(ui.OpenFileRequests().back().pattern, "*.*");
    });
}

}  // namespace
}  // namespace cleavix

namespace cleavix {
namespace {

// The room prompt of a removable medium is the next-floppy box with the
// room said above it; OK measures the medium again.
TEST_F(SplitDialogTest, TooSmallMediumIsAskedForInTheNextFloppyBox) {
    FaultyFileSystem faulty(files);
    app.files = &faulty;
    std::atomic<bool> swapped{false};
    faulty.FakeFreeSpace([&](const std::string&) {
        return swapped ? SpaceInfo{0, 1 << 20, 4096, 2} : SpaceInfo{0, 0, 4096, 1};
    });
    ui.OnMessageBox([&](const RecordedMessageBox& box) {
        if (box.text.find(kMsgNextFloppy) != std::string::npos) swapped = true;
    });
    const std::string floppy = dir / "floppy/";
    mkdir(floppy.c_str(), 0700);
    app.settings.floppyRoot = floppy;
    app.settings.compressAlways = Switch::kOff;
    app.settings.guideNotices = Switch::kOff;
    WriteBytes(dir / "f", PatternBytes(2500));
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "10");
        ui.Click(d, kDestinationButton);
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
    });
    const auto boxes = ui.MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text, FillNumbers(kMsgNoRoomPattern, {5, 0}) + "\n" + kMsgNextFloppy);
    EXPECT_EQ(boxes.front().buttons, MessageButtons::kOkCancel);
    EXPECT_EQ(ReadBytes(floppy + "data1"), PatternBytes(2500));
}

// Cancel in the room prompt stops the split as the dialog's Cancel does.
TEST_F(SplitDialogTest, CancelInTheMediumPromptStopsTheSplit) {
    FaultyFileSystem faulty(files);
    app.files = &faulty;
    faulty.FakeFreeSpace([&](const std::string&) { return SpaceInfo{0, 0, 4096, 1}; });
    const std::string floppy = dir / "floppy/";
    mkdir(floppy.c_str(), 0700);
    app.settings.floppyRoot = floppy;
    app.settings.compressAlways = Switch::kOff;
    app.settings.guideNotices = Switch::kOff;
    WriteBytes(dir / "f", PatternBytes(2500));
    ui.AnswerNextMessageBox(MessageAnswer::kCancel);
    Run([&](WindowHandle d) {
        ui.Drop(d, {dir / "f"});
        ui.Type(d, kPieceSizeField, "10");
        ui.Click(d, kDestinationButton);
        ui.Click(d, kSplitStartButton);
        EXPECT_TRUE(FinishJob());
        EXPECT_FALSE(ui.IsOpen(d));
    });
    const auto texts = BoxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], kMsgSplitInterrupted) << ::testing::PrintToString(texts);
    EXPECT_FALSE(FileExists(floppy + "data1"));
}

}  // namespace
}  // namespace cleavix
