// The windows' templates hold together: every control inside its dialog,
// no number twice, menus with the commands their dialogs answer.
#include "resources/templates.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>

#include "common/media_presets.h"
#include "resources/resource_ids.h"
#include "ui/window/dialog_units.h"
#include "ui/window/window_system.h"

namespace cleavix {
namespace {

void CollectCommands(std::span<const MenuItemTemplate> items, std::vector<int>& out) {
    for (const MenuItemTemplate& item : items) {
        if (item.kind == MenuItemKind::kCommand) out.push_back(item.command);
        if (item.kind == MenuItemKind::kPopup) CollectCommands(item.children, out);
    }
}

TEST(TemplatesTest, ControlsLieInsideTheirDialogAndNumbersAreUnique) {
    ASSERT_EQ(AllDialogTemplates().size(), 4u);
    for (const DialogTemplate& dialog : AllDialogTemplates()) {
        std::set<int> seen;
        for (const ControlTemplate& c : dialog.controls) {
            EXPECT_GE(c.x, 0) << dialog.id << "/" << c.id;
            EXPECT_GE(c.y, 0) << dialog.id << "/" << c.id;
            EXPECT_LE(c.x + c.width, dialog.width) << dialog.id << "/" << c.id;
            EXPECT_LE(c.y + c.height, dialog.height) << dialog.id << "/" << c.id;
            if (c.id != kNoControl) {
                EXPECT_TRUE(seen.insert(c.id).second) << dialog.id << "/" << c.id;
            }
            if (c.kind == ControlKind::kPicture) {
                EXPECT_NE(FindImageTemplate(c.image), nullptr);
            }
        }
    }
}

TEST(TemplatesTest, MenusCarryTheirCommands) {
    std::vector<int> main;
    CollectCommands(FindMenuTemplate(kMainMenu)->items, main);
    EXPECT_EQ(main, (std::vector<int>{40008, 40002, 40003, 40005, 40014, 40015}));

    const MenuTemplate* media = FindMenuTemplate(kMediaMenu);
    ASSERT_EQ(media->items.size(), 1u);
    std::vector<int> sizes;
    CollectCommands(media->items[0].children, sizes);
    EXPECT_EQ(sizes, (std::vector<int>{40016, 40021, 40027, 40017, 40018, 40019, 40028, 40024,
                                       40025, 40022, 40026, 40023, 40029, 40030, 40031, 40032,
                                       40033, 40034, 40035}));
}

// The menu shows each preset under the text of the table the command line
// reads, and the newer media sit in the その他 submenu.
TEST(TemplatesTest, MediaMenuTextsAreThePresetTable) {
    std::map<int, std::string_view> texts;
    std::map<int, bool> inMore;
    const auto collect = [&](auto& self, std::span<const MenuItemTemplate> items,
                             bool more) -> void {
        for (const MenuItemTemplate& item : items) {
            if (item.kind == MenuItemKind::kCommand) {
                texts[item.command] = item.text;
                inMore[item.command] = more;
            }
            if (item.kind == MenuItemKind::kPopup)
                self(self, item.children, more || item.text == "その他");
        }
    };
    collect(collect, FindMenuTemplate(kMediaMenu)->items[0].children, false);
    ASSERT_EQ(texts.size(), kMediaPresets.size());
    std::set<std::string_view> distinct;
    for (const auto& [command, text] : texts) distinct.insert(text);
    EXPECT_EQ(distinct.size(), texts.size()) << "each medium has its own text";
    for (const MediaPreset& p : kMediaPresets) {
        EXPECT_EQ(texts[p.command], p.menuText) << p.command;
        if (p.command >= 40029) {
            EXPECT_TRUE(inMore[p.command]) << p.command;
        }
    }
}

TEST(TemplatesTest, MainWindowClass) {
    const MainWindowTemplate& cls = MainWindowClass();
    EXPECT_EQ(cls.className, "Cleavix");
    EXPECT_EQ(cls.title, "Morvane Cleavix");
    EXPECT_EQ(cls.outerWidth, 350);
    EXPECT_EQ(cls.outerHeight, 154);
    EXPECT_EQ(FindImageTemplate(cls.backgroundImage)->width, 344);
    EXPECT_EQ(FindImageTemplate(cls.iconImage)->width, 48);
}

TEST(DialogUnitsTest, ConvertFromTheFontMetricsWithRounding) {
    const DialogBaseUnits base{6, 12};  // a quarter of 6 and an eighth of 12 per unit
    const PixelRect r = DialogRectToPixels(3, 3, 45, 15, base);
    EXPECT_EQ(r.x, 5);                                      // 4.5 rounds up
    EXPECT_EQ(r.y, 5);                                      // 4.5 rounds up
    EXPECT_EQ(r.width, 68);                                 // 67.5
    EXPECT_EQ(r.height, 23);                                // 22.5
    EXPECT_EQ(HorizontalUnitsToPixels(263, {7, 13}), 460);  // 460.25
    EXPECT_EQ(VerticalUnitsToPixels(135, {7, 13}), 219);    // 219.375
}

TEST(ListOrderTest, FoldsAsciiCaseAndBreaksTiesByBytes) {
    EXPECT_TRUE(ListOrderLess("/a/B.txt", "/a/c.txt"));
    EXPECT_TRUE(ListOrderLess("/a/b.txt", "/a/C.txt"));
    EXPECT_TRUE(ListOrderLess("/a/A.txt", "/a/a.txt"));
    EXPECT_FALSE(ListOrderLess("/a/a.txt", "/a/A.txt"));
    EXPECT_TRUE(ListOrderLess("/a/a.txt", "/a/a.txt.bak"));
    EXPECT_FALSE(ListOrderLess("/a/x", "/a/x"));
}

TEST(CutToBytesTest, NeverCutsACharacterInTwo) {
    EXPECT_EQ(CutToBytes("abc", 5), "abc");
    EXPECT_EQ(CutToBytes("abcdef", 4), "abcd");
    EXPECT_EQ(CutToBytes("aあい", 5), "aあ");  // 'い' would need bytes 5 to 7
    EXPECT_EQ(CutToBytes("aあい", 4), "aあ");
    EXPECT_EQ(CutToBytes("aあい", 3), "a");
}

}  // namespace
}  // namespace cleavix
