#pragma once
// The shapes of the program's windows as plain data: dialogs with every
// control's number, kind, styles, text, position and size in dialog units,
// menus, and the images that windows draw. A window backend renders these; the
// dialogs' logic only ever names controls by their numbers.

#include <span>
#include <string_view>

namespace cleavix {

// A control that the logic never addresses (labels, frames, pictures).
inline constexpr int kNoControl = -1;

enum class ControlKind { kLabel, kButton, kEdit, kListBox, kProgressBar, kGroupBox, kPicture };

// Style bits; each kind reads the ones that make sense for it.
enum ControlStyle : unsigned {
    kStyleNone = 0,
    kStyleCentered = 1u << 0,     // text centred horizontally
    kStyleVCentered = 1u << 1,    // text centred vertically
    kStyleRight = 1u << 2,        // text right-aligned (edit)
    kStyleSunken = 1u << 3,       // sunken frame
    kStyleBorder = 1u << 4,       // thin border
    kStylePassword = 1u << 5,     // masked entry (edit)
    kStyleAutoHScroll = 1u << 6,  // scrolls horizontally as the text grows (edit)
    kStyleSorted = 1u << 7,       // keeps its entries sorted (list box)
    kStyleVScroll = 1u << 8,      // vertical scroll bar (list box)
};

struct ControlTemplate {
    int id;  // kNoControl for controls the logic never names
    ControlKind kind;
    unsigned styles;
    std::string_view text;    // UTF-8; '\n' breaks lines; '&' marks a mnemonic on buttons
    int x, y, width, height;  // dialog units
    int image = 0;            // picture controls: the image number
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    int width, height;  // dialog units, client area
    std::string_view fontFace;
    int fontPoints;
    bool acceptsFiles;
    std::span<const ControlTemplate> controls;
};

enum class MenuItemKind { kCommand, kSeparator, kPopup };

struct MenuItemTemplate {
    MenuItemKind kind;
    std::string_view text;
    int command;                                 // Command items only
    std::span<const MenuItemTemplate> children;  // Popup items only
};

struct MenuTemplate {
    int id;
    std::span<const MenuItemTemplate> items;
};

// An image, kept as a PNG file among the program's data files.
struct ImageTemplate {
    int id;
    std::string_view fileName;
    int width, height;  // pixels
};

// The class of the program's main window and the window made from it.
struct MainWindowTemplate {
    std::string_view className;
    std::string_view title;
    int iconImage;                // image of the window icon
    int backgroundImage;          // tiled over the client area
    int menu;                     // menu bar
    int outerWidth, outerHeight;  // pixels, frame included; fixed
    bool acceptsFiles;
};

// Lookups by number; nullptr when the number is unknown.
const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate* FindMenuTemplate(int id);
const ImageTemplate* FindImageTemplate(int id);
const MainWindowTemplate& MainWindowClass();

std::span<const DialogTemplate> AllDialogTemplates();

}  // namespace cleavix
