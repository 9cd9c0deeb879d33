#include "settings_dialog.h"

#include <cstdint>
#include <optional>

#include "engine/recovery.h"
#include "message_boxes.h"
#include "resources/resource_ids.h"
#include "settings/settings_text.h"
#include "settings_failure_boxes.h"

namespace cleavix {
namespace {

constexpr std::string_view kOn = "ON";
constexpr std::string_view kOff = "OFF";
constexpr std::string_view kNothing = "nothing";

constexpr std::string_view kEmptyFloppy =
    "フロッピーディスクドライブに何も記入されていません。\n"
    "フロッピーディスクドライブは『 /media/floppy/ 』とみなされました。";

constexpr std::string_view kCompressPage =
    "■圧縮■\n分割時に指定されたファイルを常に圧縮するかを決めます。\n"
    "なお、この圧縮作業にはＺｅｐｈｙｎ氏のUNLHA32.DLLが必要です。";

constexpr std::string_view kRecoveryPage =
    "■回復ファイル■\n分割時に一緒に作る回復ファイルの数を決めます。\n"
    "回復ファイルの数までなら、なくなったり壊れたりした分割ファイルを結合時に元に戻せます"
    "（par2が必要です）。\n0なら作りません。"
    "フロッピーへの分割では、最後の分割ファイルの次のディスクから作ります。";

// The field asks for no more volumes than a split writes.
static_assert(kMaxRecoveryVolumes == kRecoveryVolumeLimit);

constexpr std::string_view kBadRecoveryVolumes =
    "回復ファイルの数は 0 から 32768 までの数字で記入して下さい。";

constexpr std::string_view kPages[kSettingsPages] = {
    "■案内メッセージ■\n案内メッセージを表示するかしかいかを決めます。\n"
    "案内メッセージがどういうものかは、左を参考にして下さい。",
    "■エラーメッセージ■\nエラーメッセージを表示するかしないかを決めます。\n"
    "エラーメッセージがどういうものかは、左を参考にして下さい。",
    kCompressPage,
    "■鍵の設定■\n鍵の設定をONにして鍵を設定すると、分割・結合時に鍵をパスワードとして作業を進めて"
    "くれます。\nなお、この時にパスワードは入力する必要はありません。",
    "■フロッピー■\nフロッピーディスクのドライブを指定して下さい。\n"
    "一般的には『 /media/floppy/ 』が多いので標準ではそうなっています。\n"
    "よくわからない方は、無視しても大丈夫だと思います。",
    kRecoveryPage,
};

constexpr std::string_view kCompressPageBack =
    "■圧縮■\n分割時に指定されたファイルを常に圧縮するかを決めます。\n"
    "なお、この圧縮作業にはＺｅｐｈｙｎ氏のUNLHA32.DLLが必要です。\n"
    "圧縮作業について詳しくはヘルプを参照して下さい。";

Switch* SwitchOf(AppState& app, int button) {
    switch (button) {
        case kGuideSwitchButton:
            return &app.settings.guideNotices;
        case kErrorSwitchButton:
            return &app.settings.errorNotices;
        case kCompressSwitchButton:
            return &app.settings.compressAlways;
        default:
            return nullptr;
    }
}

void PressSwitch(WindowSystem& ui, WindowHandle dialog, int button, Switch& field) {
    ToggleSwitch(field);
    ui.SetText(dialog, button, field == Switch::kOff ? kOff : kOn);
}

void PressKeySwitch(WindowSystem& ui, AppState& app, WindowHandle dialog) {
    ToggleSwitch(app.settings.keyEnabled);
    if (app.settings.keyEnabled == Switch::kOff) {
        ui.SetText(dialog, kKeySwitchButton, kOff);
        ui.SetText(dialog, kSettingsKeyField, kNothing);
        app.settings.settingsKey = kNothing;
    } else {
        // The key itself changes only when OK reads the field.
        ui.SetText(dialog, kKeySwitchButton, kOn);
        ui.SetText(dialog, kSettingsKeyField, "");
    }
}

void PressOk(WindowSystem& ui, AppState& app, WindowHandle dialog) {
    SettingsRecord& s = app.settings;
    s.settingsKey = ui.GetText(dialog, kSettingsKeyField, kSettingsKeyWidth);
    if (s.settingsKey.empty()) {
        ShowMessage(ui, dialog, kEmptySettingsKey);
        return;
    }
    s.floppyRoot = ui.GetText(dialog, kFloppyRootField, kFloppyRootWidth);
    if (s.floppyRoot.empty()) {
        ShowMessage(ui, dialog, kEmptyFloppy);
        s.floppyRoot = kDefaultFloppyRoot;
    }
    // An empty field means none; the field is read one byte past its width
    // so that a longer number is refused, not cut.
    const std::string volumes =
        ui.GetText(dialog, kRecoveryVolumesField, kRecoveryVolumesWidth + 1);
    const std::optional<std::int64_t> count =
        volumes.empty() ? std::optional<std::int64_t>(0) : ParseRecoveryVolumes(volumes);
    if (!count) {
        ShowMessage(ui, dialog, kBadRecoveryVolumes);
        return;
    }
    s.recoveryVolumes = *count;
    FailureDetail detail;
    const std::vector<SettingsIoResult> failures = app.store.save(s, &detail);
    // The detail belongs to the first failure; a second one follows from it.
    for (std::size_t i = 0; i < failures.size(); ++i) {
        ReportSettingsFailure(ui, s, SettingsSituation::kOk, failures[i], app.mainWindow, dialog,
                              i == 0 ? detail : FailureDetail{});
    }
    if (failures.empty()) ui.EndDialog(dialog, 0);
}

void PressCancel(WindowSystem& ui, AppState& app, WindowHandle dialog) {
    FailureDetail detail;
    const SettingsIoResult result = app.store.load(app.settings, &detail);
    if (result == SettingsIoResult::kDone) {
        ui.EndDialog(dialog, 0);
        return;
    }
    ReportSettingsFailure(ui, app.settings, SettingsSituation::kCancel, result, app.mainWindow,
                          dialog, detail);
}

// The chosen folder goes into the field with its final '/', as a typed
// floppy root is written; OK saves it with the rest.
void BrowseFloppyRoot(WindowSystem& ui, WindowHandle dialog) {
    std::optional<std::string> folder = ui.ChooseFolder(dialog);
    if (!folder || folder->empty()) return;
    if (folder->back() != '/') folder->push_back('/');
    ui.SetText(dialog, kFloppyRootField, *folder);
}

void TurnPage(WindowSystem& ui, AppState& app, WindowHandle dialog, bool forward) {
    int& page = app.settingsPage;
    page =
        forward ? (page == kSettingsPages ? 1 : page + 1) : (page == 1 ? kSettingsPages : page - 1);
    ui.SetText(dialog, kSettingsNavigatorText, SettingsNavigatorText(page, forward));
}

}  // namespace

void ToggleSwitch(Switch& field) {
    field = field == Switch::kOn ? Switch::kOff : Switch::kOn;
}

std::string_view SettingsNavigatorText(int page, bool forward) {
    if (page < 1 || page > kSettingsPages) return {};
    if (page == 3 && !forward) return kCompressPageBack;
    return kPages[page - 1];
}

void RunSettingsDialog(WindowSystem& ui, AppState& app, WindowHandle owner) {
    WindowEvents events;
    events.opened = [&](WindowHandle dialog) { OpenSettingsDialog(ui, app, dialog); };
    events.command = [&](WindowHandle dialog, int command) {
        SettingsDialogCommand(ui, app, dialog, command);
    };
    ui.RunModalDialog(kSettingsDialog, owner, events);
}

void OpenSettingsDialog(WindowSystem& ui, AppState& app, WindowHandle dialog) {
    SettingsRecord& s = app.settings;
    for (int button : {kGuideSwitchButton, kErrorSwitchButton, kCompressSwitchButton}) {
        if (*SwitchOf(app, button) == Switch::kOff) ui.SetText(dialog, button, kOff);
    }
    // Whether the key is in force follows from the key text at every opening.
    if (s.settingsKey != kNothing) {
        ui.SetText(dialog, kKeySwitchButton, kOn);
        ui.SetText(dialog, kSettingsKeyField, s.settingsKey);
        s.keyEnabled = Switch::kOn;
    } else {
        ui.SetText(dialog, kKeySwitchButton, kOff);
        ui.SetText(dialog, kSettingsKeyField, kNothing);
        s.keyEnabled = Switch::kOff;
    }
    ui.SetText(dialog, kFloppyRootField, s.floppyRoot);
    ui.SetText(dialog, kRecoveryVolumesField, std::to_string(s.recoveryVolumes));
    app.settingsPage = 1;
    ui.SetText(dialog, kSettingsNavigatorText, SettingsNavigatorText(1, true));
}

void SettingsDialogCommand(WindowSystem& ui, AppState& app, WindowHandle dialog, int command) {
    if (Switch* field = SwitchOf(app, command)) {
        PressSwitch(ui, dialog, command, *field);
        return;
    }
    switch (command) {
        case kKeySwitchButton:
            PressKeySwitch(ui, app, dialog);
            break;
        case kFloppyRootBrowseButton:
            BrowseFloppyRoot(ui, dialog);
            break;
        case kSettingsOkButton:
            PressOk(ui, app, dialog);
            break;
        case kSettingsCancelButton:
            PressCancel(ui, app, dialog);
            break;
        case kSettingsForwardButton:
            TurnPage(ui, app, dialog, true);
            break;
        case kSettingsBackButton:
            TurnPage(ui, app, dialog, false);
            break;
        default:
            break;  // the edit fields' notifications among them
    }
}

}  // namespace cleavix
