// Dialog 114: the settings dialog.
#include "dialog_data.h"

namespace cleavix {
namespace {

constexpr unsigned kField = kStyleBorder | kStyleAutoHScroll;

constexpr ControlTemplate kControls[] = {
    {kNoControl, ControlKind::kLabel, kStyleSunken,
     "案内メッセージを表示する\n（「分割処理を始めます。」などの）", 3, 3, 108, 18},
    {1010, ControlKind::kButton, kStyleNone, "ON", 117, 3, 45, 15},
    {kNoControl, ControlKind::kLabel, kStyleSunken,
     "エラーメッセージを表示する\n（「ファイルが開けません。」などの）", 3, 30, 108, 18},
    {1011, ControlKind::kButton, kStyleNone, "ON", 117, 30, 45, 15},
    {kNoControl, ControlKind::kLabel, kStyleSunken,
     "分割時、常に圧縮作業を行う\n（UNLHA32.DLLが必要です）", 3, 54, 108, 18},
    {1019, ControlKind::kButton, kStyleNone, "ON", 117, 54, 45, 15},
    {kNoControl, ControlKind::kLabel, kStyleSunken | kStyleVCentered, "鍵の設定", 3, 78, 30, 12},
    {1012, ControlKind::kEdit, kField | kStylePassword, "", 36, 78, 93, 12},
    {1013, ControlKind::kButton, kStyleNone, "OFF", 132, 78, 30, 12},
    {kNoControl, ControlKind::kLabel, kStyleSunken | kStyleVCentered, "フロッピーディスクドライブ",
     3, 96, 78, 12},
    {1018, ControlKind::kEdit, kField, "", 87, 96, 45, 12},
    {1024, ControlKind::kButton, kStyleNone, "参照", 135, 96, 27, 12},
    {kNoControl, ControlKind::kLabel, kStyleSunken | kStyleVCentered, "回復ファイルの数", 3, 114,
     78, 12},
    {1023, ControlKind::kEdit, kField, "", 87, 114, 75, 12},
    {1014, ControlKind::kButton, kStyleNone, "&OK", 54, 135, 51, 15},
    {1015, ControlKind::kButton, kStyleNone, "ｷｬﾝｾﾙ(&C)", 111, 135, 51, 15},
    {kNoControl, ControlKind::kGroupBox, kStyleNone, "ナビゲーター", 168, 0, 93, 150},
    {1022, ControlKind::kLabel, kStyleSunken, "", 174, 12, 81, 114},
    {1017, ControlKind::kButton, kStyleNone, "戻る", 174, 129, 33, 15},
    {1016, ControlKind::kButton, kStyleNone, "進む", 222, 129, 33, 15},
};

}  // namespace

const DialogTemplate kSettingsDialogTemplate = {
    kSettingsDialog, "■　設定　■", 263, 153, kDialogFontFace, kDialogFontPoints, false, kControls};

}  // namespace cleavix
