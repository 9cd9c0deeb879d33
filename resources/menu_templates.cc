// Menu 122 (the main window's menu bar) and menu 123 (the media sizes of the
// split dialog, shown as a popup of its first item).
#include "dialog_data.h"

namespace cleavix {
namespace {

using K = MenuItemKind;

constexpr MenuItemTemplate kOtherItems[] = {
    {K::kCommand, "ヘルプを表示(&H)", 40014, {}},
    {K::kSeparator, "", 0, {}},
    {K::kCommand, "Cleavixについて(&A)", 40015, {}},
};

constexpr MenuItemTemplate kMainItems[] = {
    {K::kCommand, "■ 分割(&B)", 40008, {}},       // the split dialog
    {K::kCommand, "■ 結合(&K)", 40002, {}},       // the join dialog
    {K::kCommand, "■ 検証(&V)", 40003, {}},       // a set checked without joining it
    {K::kCommand, "■ 設定(&S)", 40005, {}},       // the settings dialog
    {K::kPopup, "■ その他(&O)", 0, kOtherItems},  // help and the about box
};

constexpr MenuItemTemplate kMoreMedia[] = {
    {K::kCommand, "SmartMedia ( 16MB )", 40024, {}},
    {K::kCommand, "SmartMedia ( 32MB )", 40025, {}},
    {K::kCommand, "Clik! ( 40MB )", 40022, {}},
    {K::kCommand, "SmartMedia ( 64MB )", 40026, {}},
    {K::kCommand, "HiFD ( 200MB )", 40023, {}},
    {K::kSeparator, "", 0, {}},
    {K::kCommand, "FAT32の最大ファイル ( 4GB )", 40029, {}},
    {K::kSeparator, "", 0, {}},
    {K::kCommand, "DVD±R ( 4.7GB )", 40030, {}},
    {K::kCommand, "DVD±R 2層 ( 8.5GB )", 40031, {}},
    {K::kCommand, "BD-R ( 25GB )", 40032, {}},
    {K::kCommand, "BD-R 2層 ( 50GB )", 40033, {}},
    {K::kSeparator, "", 0, {}},
    {K::kCommand, "メール添付 ( 10MB )", 40034, {}},
    {K::kCommand, "メール添付 ( 25MB )", 40035, {}},
};

constexpr MenuItemTemplate kMediaItems[] = {
    {K::kCommand, "FD ( 1.4MB )", 40016, {}},
    {K::kCommand, "Zip ( 100MB )", 40021, {}},
    {K::kCommand, "SuperDisk ( 120MB )", 40027, {}},
    {K::kSeparator, "", 0, {}},
    {K::kCommand, "MO ( 230MB )", 40017, {}},
    {K::kCommand, "MO ( 540MB )", 40018, {}},
    {K::kSeparator, "", 0, {}},
    {K::kCommand, "CD etc..( 640M )", 40019, {}},
    {K::kCommand, "CD-R ( 700MB )", 40028, {}},
    {K::kSeparator, "", 0, {}},
    {K::kPopup, "その他", 0, kMoreMedia},
};

// The media menu's one top item holds the popup that the dialog shows.
constexpr MenuItemTemplate kMediaTop[] = {
    {K::kPopup, "Media", 0, kMediaItems},
};

}  // namespace

const MenuTemplate kMainMenuTemplate = {kMainMenu, kMainItems};
const MenuTemplate kMediaMenuTemplate = {kMediaMenu, kMediaTop};

}  // namespace cleavix
