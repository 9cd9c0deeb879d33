// Dialog 113: the join dialog.
#include "dialog_data.h"

namespace cleavix {
namespace {

constexpr unsigned kLabel = kStyleCentered | kStyleSunken;
constexpr unsigned kField = kStyleBorder | kStyleAutoHScroll;

constexpr ControlTemplate kControls[] = {
    {kNoControl, ControlKind::kLabel, kStyleNone,
     "分割済みファイルと共に作成された『 info 』を開いてください。", 3, 3, 225, 9},
    {kNoControl, ControlKind::kLabel, kLabel, "ファイル名", 3, 15, 42, 12},
    {1001, ControlKind::kEdit, kField, "", 48, 15, 150, 12},
    {1002, ControlKind::kButton, kStyleNone, "参照", 201, 15, 27, 12},
    {kNoControl, ControlKind::kLabel, kStyleNone,
     "もし、パスワードの指定されている分割済みファイルの\n"
     "結合をされるのであればパスワードを入力して下さい。",
     3, 33, 171, 18},
    {1011, ControlKind::kButton, kStyleNone, "注意", 180, 33, 48, 18},
    {kNoControl, ControlKind::kLabel, kLabel, "パスワード", 3, 54, 42, 12},
    {1007, ControlKind::kEdit, kField | kStylePassword, "", 48, 54, 72, 12},
    {kNoControl, ControlKind::kLabel, kLabel, "保存先", 123, 54, 27, 12},
    {1003, ControlKind::kEdit, kField, "", 153, 54, 45, 12},
    {1004, ControlKind::kButton, kStyleNone, "参照", 201, 54, 27, 12},
    {1009, ControlKind::kButton, kStyleNone, "結合開始(&S)", 156, 72, 72, 15},
    {1010, ControlKind::kButton, kStyleNone, "キャンセル(&C)", 156, 90, 72, 15},
    {1018, ControlKind::kLabel, kLabel | kStyleVCentered, "待機中・・・", 3, 72, 150, 21},
    {1031, ControlKind::kProgressBar, kStyleBorder, "", 3, 96, 150, 9},
    {kNoControl, ControlKind::kGroupBox, kStyleNone, "ナビゲーター", 234, 3, 93, 102},
    {1022, ControlKind::kLabel, kStyleSunken, "", 240, 15, 81, 69},
    {1017, ControlKind::kButton, kStyleNone, "戻る", 240, 87, 33, 15},
    {1016, ControlKind::kButton, kStyleNone, "進む", 288, 87, 33, 15},
};

}  // namespace

const DialogTemplate kJoinDialogTemplate = {kJoinDialog,     "■　結合作業　■",  333,  109,
                                            kDialogFontFace, kDialogFontPoints, true, kControls};

}  // namespace cleavix
