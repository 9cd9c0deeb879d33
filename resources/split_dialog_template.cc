// Dialog 106: the split dialog.
#include "dialog_data.h"

namespace cleavix {
namespace {

constexpr unsigned kLabel = kStyleCentered | kStyleSunken;
constexpr unsigned kField = kStyleBorder | kStyleAutoHScroll;

constexpr ControlTemplate kControls[] = {
    {kNoControl, ControlKind::kLabel, kLabel, "ファイル名", 3, 6, 42, 36},
    {1032, ControlKind::kListBox, kStyleSorted | kStyleVScroll | kStyleBorder, "", 48, 6, 150, 36},
    {1002, ControlKind::kButton, kStyleNone, "追加", 201, 6, 27, 12},
    {1011, ControlKind::kButton, kStyleNone, "削除", 201, 21, 27, 12},
    {kNoControl, ControlKind::kLabel, kLabel, "分割サイズ", 3, 48, 42, 12},
    {1003, ControlKind::kEdit, kField | kStyleRight, "", 48, 48, 48, 12},
    {kNoControl, ControlKind::kLabel, kLabel, "KB", 99, 48, 18, 12},
    {1004, ControlKind::kButton, kStyleNone, "FDなどの記録メディアの容量", 120, 48, 108, 12},
    {kNoControl, ControlKind::kLabel, kLabel, "分割済みファイルの保存先", 3, 66, 81, 12},
    {1030, ControlKind::kButton, kStyleNone, "分割するファイルと同じ場所", 87, 66, 111, 12},
    {1012, ControlKind::kButton, kStyleNone, "参照", 201, 66, 27, 12},
    {kNoControl, ControlKind::kGroupBox, kStyleNone, "セキュリティ設定", 3, 84, 225, 51},
    {kNoControl, ControlKind::kLabel, kLabel, "パスワード", 6, 99, 42, 12},
    {1006, ControlKind::kButton, kStyleNone, "パスワード/OFF", 51, 99, 60, 12},
    {1007, ControlKind::kEdit, kField | kStylePassword, "", 114, 99, 45, 12},
    {1014, ControlKind::kButton, kStyleNone, "標準 (age)", 162, 99, 60, 12},
    {kNoControl, ControlKind::kLabel, kLabel, "初期ファイル名", 6, 117, 57, 12},
    {1008, ControlKind::kButton, kStyleNone, "ファイル名作成/OFF", 66, 117, 69, 12},
    {1005, ControlKind::kEdit, kField, "", 138, 117, 84, 12},
    {1018, ControlKind::kLabel, kLabel | kStyleVCentered, "待機中・・・", 3, 138, 168, 18},
    {1009, ControlKind::kButton, kStyleNone, "分割開始(&S)", 174, 141, 75, 15},
    {1010, ControlKind::kButton, kStyleNone, "キャンセル(&C)", 255, 141, 72, 15},
    {1031, ControlKind::kProgressBar, kStyleBorder, "", 3, 159, 324, 9},
    {kNoControl, ControlKind::kGroupBox, kStyleNone, "ナビゲーター", 234, 3, 93, 132},
    {1022, ControlKind::kLabel, kStyleSunken, "", 240, 15, 81, 81},
    {kNoControl, ControlKind::kLabel, kLabel, "回復数", 240, 99, 36, 12},
    {1013, ControlKind::kEdit, kField | kStyleRight, "", 279, 99, 42, 12},
    {1020, ControlKind::kButton, kStyleNone, "戻る", 240, 117, 33, 15},
    {1021, ControlKind::kButton, kStyleNone, "進む", 288, 117, 33, 15},
};

}  // namespace

const DialogTemplate kSplitDialogTemplate = {kSplitDialog,    "■　分割作業　■",  330,  171,
                                             kDialogFontFace, kDialogFontPoints, true, kControls};

}  // namespace cleavix
