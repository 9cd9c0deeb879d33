#include "set_verification.h"

#include <utility>

#include "common/translation.h"
#include "main_window.h"
#include "message_boxes.h"
#include "remembered_choices.h"
#include "split_texts.h"

namespace cleavix {
namespace {

constexpr std::string_view kWhole =
    "このセットは完全です。\n分割ファイル %d "
    "個がすべて揃っていて、結合すると元のファイルに戻ります。";
constexpr std::string_view kRebuildable =
    "このセットには壊れた分割ファイルがありますが、回復ボリュームから復元できます。\n"
    "結合すると、復元してから結合します。";
constexpr std::string_view kNotRebuildable =
    "このセットには壊れた分割ファイルがあり、復元できません。";
constexpr std::string_view kVolumesShort = "復元するには、回復ボリュームがあと %d 個必要です。";
constexpr std::string_view kChecksumUntrusted =
    "チェックサムファイルが壊れているか、このセットのものではありません。";
constexpr std::string_view kNotJoinable =
    "分割ファイルは揃っていますが、このセットは結合できません。";
constexpr std::string_view kPasswordWrong = "パスワードが違います。";
constexpr std::string_view kSetUnreadable = "設定ファイルを読み込めませんでした。";
constexpr std::string_view kDamagedPieces = "壊れた分割ファイル：";
constexpr std::string_view kMorePieces = "ほか %d 個";

// A box stays on the screen: the first names, then the count of the rest.
constexpr std::size_t kNamesShown = 12;

std::string_view FaultText(PieceFault fault) {
    switch (fault) {
        case PieceFault::kMissing:
            return "見つかりません";
        case PieceFault::kWrongSize:
            return "大きさが違います";
        case PieceFault::kDigestMismatch:
            return "チェックサムが合いません";
        case PieceFault::kUnreadable:
            return "読み込めません";
        case PieceFault::kAgeDamaged:
            return "暗号が開けません";
    }
    return "読み込めません";
}

void AddLine(std::string& text, std::string_view line) {
    if (!text.empty()) text += '\n';
    text += line;
}

void AddDamagedPieces(std::string& text, const VerifyReport& report) {
    if (report.problems.empty()) return;
    AddLine(text, Translate(kDamagedPieces));
    const std::size_t shown = std::min(report.problems.size(), kNamesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const PieceProblem& p = report.problems[i];
        AddLine(text, "  " + p.name + " : " + Translate(FaultText(p.fault)));
    }
    if (report.problems.size() > shown)
        AddLine(text, FillNumbers(kMorePieces,
                                  {static_cast<std::int64_t>(report.problems.size() - shown)}));
}

}  // namespace

SetVerification::SetVerification(FileSystem& files, std::string setFile)
    : setFile_(std::move(setFile)) {
    thread_ = std::thread([this, &files] {
        // No key: an encrypted set is checked as its pieces lie, which is
        // what tells whether it joins whole.
        report_ = VerifySet(files, setFile_, std::nullopt);
        done_.store(true);
    });
}

SetVerification::~SetVerification() {
    if (thread_.joinable()) thread_.join();
}

// The texts are translated here, piece by piece, since the names between
// them are no catalog's.
std::string VerifyReportText(const VerifyReport& report, const std::string& setFile) {
    std::string text = setFile;
    switch (ConditionOf(report)) {
        case SetCondition::kWhole:
            AddLine(text, FillNumbers(kWhole, {report.pieces}));
            break;
        case SetCondition::kRebuildable:
            AddLine(text, Translate(kRebuildable));
            AddDamagedPieces(text, report);
            break;
        case SetCondition::kNotRebuildable:
            AddLine(text, Translate(kNotRebuildable));
            if (report.checksum == ChecksumState::kDamaged ||
                report.checksum == ChecksumState::kOtherSet) {
                AddLine(text, Translate(kChecksumUntrusted));
            } else if (report.VolumesShort() > 0 && report.recoveryVolumes > 0) {
                AddLine(text, FillNumbers(kVolumesShort, {report.VolumesShort()}));
            }
            AddDamagedPieces(text, report);
            break;
        case SetCondition::kNotJoinable:
            AddLine(text, Translate(kNotJoinable));
            if (report.password == PasswordState::kWrong) AddLine(text, Translate(kPasswordWrong));
            break;
        case SetCondition::kSetUnreadable:
            AddLine(text, Translate(kSetUnreadable));
            break;
    }
    return text;
}

void StartVerify(WindowSystem& ui, AppState& app, WindowHandle window) {
    if (app.verification && !app.verification->Done()) {
        ShowMessage(ui, window, kJobStillRunning);
        return;
    }
    LoadRememberedChoices(ui, app);
    // The sets the join opens, and another splitter's by its first piece.
    const std::optional<std::string> path =
        ui.OpenFileDialog(window, {"info ファイル(*.set)", "*.set auto.bat *.001"});
    if (!path || path->empty()) return;
    RememberFolderOf(ui, app, *path);
    KeepRememberedChoices(app);
    app.verification = std::make_shared<SetVerification>(*app.files, *path);
    ui.SetTimer(window, kVerifyTimer, kVerifyPollMs);
}

void VerifyTick(WindowSystem& ui, AppState& app, WindowHandle window) {
    if (!app.verification || !app.verification->Done()) return;
    ui.KillTimer(window, kVerifyTimer);
    // The check is over: its thread is ended before its report is shown.
    const std::shared_ptr<SetVerification> done = std::move(app.verification);
    const std::string text = VerifyReportText(done->Report(), done->SetFile());
    const ModalScope modal(app);
    ShowMessage(ui, window, text);
}

}  // namespace cleavix
