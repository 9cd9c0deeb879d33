// Every static text and button text of the four dialogs shows whole in the
// dialog font, in Japanese and in English: the templates' labels and buttons
// and each navigator page. A text cut off at its edge loses words the user
// needs.
#include <gtest/gtest.h>

#include <QTest>

#include "common/translation.h"
#include "platform/program_paths.h"
#include "resources/resource_ids.h"
#include "resources/templates.h"
#include "tests/gui/gui_harness.h"
#include "ui/join_dialog.h"
#include "ui/progress_figures.h"
#include "ui/qt/qt_dialog.h"
#include "ui/qt/qt_static_text.h"
#include "ui/settings_dialog.h"
#include "ui/split_dialog.h"
#include "ui/split_list.h"
#include "ui/split_texts.h"

namespace cleavix {
namespace {

// A text of the program as the dialog shows it in the language under test.
QString Text(std::string_view text) {
    const std::string shown = Translate(text);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

class StaticTextsGuiTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override { UseLanguage(GetParam(), LocaleFolder(ProgramFolder())); }
    void TearDown() override { UseLanguage("ja", LocaleFolder(ProgramFolder())); }
};

// A push button shows its text whole when the text and the button's own
// margins fit its width.
void ExpectButtonFits(const QPushButton* button, std::string_view what) {
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    const int needed = button->fontMetrics().horizontalAdvance(text) + 4;
    EXPECT_LE(needed, button->width())
        << what << ": " << text.toStdString() << " needs " << needed << ", has " << button->width();
}

void ExpectFits(const QtStaticText* label, std::string_view what) {
    const QSize needed = label->textSize();
    EXPECT_TRUE(label->textFits())
        << what << ": needs " << needed.width() << " x " << needed.height() << ", has "
        << label->contentsRect().width() << " x " << label->contentsRect().height();
}

TEST_P(StaticTextsGuiTest, TemplateTextsShowWhole) {
    for (int id : {kAboutDialog, kSplitDialog, kJoinDialog, kSettingsDialog}) {
        const DialogTemplate* dialogTemplate = FindDialogTemplate(id);
        ASSERT_NE(dialogTemplate, nullptr);
        QtDialog dialog(*dialogTemplate, nullptr);
        // QtStaticText has no meta-object of its own, so findChildren cannot
        // tell it from other frames.
        std::vector<const QtStaticText*> labels;
        for (const QFrame* frame : dialog.findChildren<QFrame*>()) {
            if (auto* label = dynamic_cast<const QtStaticText*>(frame)) labels.push_back(label);
        }
        ASSERT_FALSE(labels.empty());
        for (const QtStaticText* label : labels) {
            const QByteArray text = label->text().toUtf8();
            ExpectFits(label, "dialog " + std::to_string(id) + ": " + text.toStdString());
            EXPECT_GE(label->x(), 0);
            EXPECT_LE(label->geometry().right(), dialog.width() - 1);
        }
        for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
            ExpectButtonFits(button, "dialog " + std::to_string(id));
        }
    }
}

// Sets each text into control 1022 (or another) of dialog id and checks that
// it shows whole.
void ExpectTextsFit(int id, const std::vector<std::string_view>& pages, int control = 1022) {
    QtDialog dialog(*FindDialogTemplate(id), nullptr);
    auto* navigator = dynamic_cast<QtStaticText*>(dialog.Control(control));
    ASSERT_NE(navigator, nullptr);
    for (std::string_view page : pages) {
        navigator->setText(Text(page));
        ExpectFits(navigator, std::string(page));
    }
}

TEST_P(StaticTextsGuiTest, NavigatorPagesShowWhole) {
    std::vector<std::string_view> split = {kSplitOpeningGuide};
    std::vector<std::string_view> settings;
    for (int page = 1; page <= kSplitPages; ++page) {
        split.push_back(SplitNavigatorText(page, true));
        split.push_back(SplitNavigatorText(page, false));
    }
    for (int page = 1; page <= kSettingsPages; ++page) {
        settings.push_back(SettingsNavigatorText(page, true));
        settings.push_back(SettingsNavigatorText(page, false));
    }
    ExpectTextsFit(kSplitDialog, split);
    ExpectTextsFit(kSettingsDialog, settings);
    // The join's opening text is the split's page 1 from its forward button.
    ExpectTextsFit(kJoinDialog,
                   {SplitNavigatorText(1, true), JoinNavigatorText(1), JoinNavigatorText(2)});
}

TEST_P(StaticTextsGuiTest, SizePreviewOfATerabyteShowsWhole) {
    const std::string preview = SizePreviewText(999999999999, 1);
    // A seed's limit in the preview's place: a terabyte in floppy pieces
    // against the most names any seed gives (3,959).
    const std::string limited =
        FillNumbers("分割後のファイル数 %d ： 名前は %d 個まで", {694445, 3959}) + "\n" +
        FillNumbers("最小の分割サイズ %dKB", {252589});
    ExpectTextsFit(kSplitDialog, {preview, limited, "圧縮処理中・・・"}, kSplitStatusText);
}

// The figures under a job's status, for a terabyte in floppy pieces: a
// slow start (the longest time left) and a fast end (the largest rate and
// piece numbers), under the longest status of each dialog.
TEST_P(StaticTextsGuiTest, ProgressFiguresOfATerabyteShowWhole) {
    const std::int64_t terabyte = 999999999999;
    const std::int64_t pieces = 694445;  // of 1,440,000 bytes
    const std::string slow = ProgressFiguresText({1000000, terabyte, 1.0, 1440000, pieces});
    const std::string fast = ProgressFiguresText({999000000000, terabyte, 100.0, 1440000, pieces});
    ASSERT_NE(slow.find("277:46:39"), std::string::npos) << slow;
    ASSERT_NE(fast.find("9990.0"), std::string::npos) << fast;
    for (const char* status : {"分割処理中・・・", "中断しています・・・"}) {
        const std::string shown = Translate(status);
        ExpectTextsFit(kSplitDialog,
                       {StatusWithFigures(shown, slow), StatusWithFigures(shown, fast)},
                       kSplitStatusText);
        ExpectTextsFit(kJoinDialog,
                       {StatusWithFigures(shown, slow), StatusWithFigures(shown, fast)},
                       kJoinStatusText);
    }
    ExpectTextsFit(kSplitDialog,
                   {StatusWithFigures(Translate("圧縮処理中・・・"), ElapsedText(359999))},
                   kSplitStatusText);
}

TEST_P(StaticTextsGuiTest, SwitchedButtonTextsShowWhole) {
    QtDialog dialog(*FindDialogTemplate(kSplitDialog), nullptr);
    const struct {
        int control;
        std::string_view text;
    } switched[] = {
        {kDestinationButton, "フロッピーディスク"},
        {kPasswordButton, "パスワード/ON"},
        {kScrambleButton, "ファイル名作成/ON"},
        {kCipherButton, "互換"},
    };
    for (const auto& s : switched) {
        auto* button = qobject_cast<QPushButton*>(dialog.Control(s.control));
        ASSERT_NE(button, nullptr);
        button->setText(Text(s.text));
        ExpectButtonFits(button, s.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StaticTextsGuiTest, ::testing::Values("ja", "en"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cleavix
