// Ex_PopupMenu: a list of menu items shown in a temporary top-level window
// drawn by the engine — a rounded, softly shadowed white panel with an icon
// column and one Ex_MenuItem element per visible entry. Showing a menu is
// modal: the call creates the window, runs its own message loop until the
// window is gone and then returns. A chosen entry reaches the application as
// WM_COMMAND to the owner window (event 0x111 of the element the menu was
// opened for) or as a call of the entry's callback. Entries of kind 2 open
// cascading sub-menus.
//
// Keys: Up and Down walk the entries (not separators or disabled ones) and
// round again, Enter chooses the highlighted one, Right opens its sub-menu,
// Left closes a sub-menu, Esc closes the menu; a letter picks the entry whose
// access key it is. A menu opened from the keyboard starts with its first
// entry highlighted. To a screen reader the menu is a menu object named by the
// menu (a sub-menu by the entry that opens it), whose start and end are told
// on it, and each highlighted entry is announced as the focus.
//
// Geometry: the menu window is 16 pixels taller than its entries (22 pixels
// per entry, 3 per separator, hidden entries none) and as wide as the widest
// caption plus 50, or as the minimum width; entries start at (8, 8). Context
// menus open at a screen point, to its left near the work area's right edge
// and upwards near its bottom; sub-menus open beside their entry, on the left
// of their parent near the right edge.
//
// Nothing a shown menu needs is read from the menu object once it is open, so
// the object may change or go away while its window is still open.
#pragma once

#include "ui/core/MenuItem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ex {

// Called once the menu window and its items exist, before it is shown: the
// menu window, and whether it is a context menu (not a sub-menu).
using MenuInitHandler = std::function<void(HWND menuWindow, bool contextMode)>;
// Paints the menu window's background (window, graphics, width, height).
using MenuPaintHandler = std::function<void(HWND, GpGraphics*, int, int)>;

struct MenuItemOptions {
    std::vector<std::uint8_t> icon;
    std::optional<int> state;      // 0
    std::optional<int> kind;       // 0 (a command)
    std::optional<int> flags;      // 0: `callback` is called; menu::kFlagSendCommand: WM_COMMAND
    std::optional<int> commandId;  // 0
    std::function<void()> callback;
    std::shared_ptr<SubMenu> subMenu;  // what a kind-2 entry opens
    std::optional<ARGB> textColour;    // black at alpha 210
    std::optional<int> extra1;
    std::optional<ARGB> extra2;
    std::optional<ARGB> highlightColour;  // RGB (48, 134, 198) at alpha 230
};

namespace popupmenu {
inline constexpr int kItemHeight = 22;
inline constexpr int kSeparatorHeight = 3;
inline constexpr int kMargin = 8;  // around the entries; the height adds 2 x 8
inline constexpr int kSmallestWidth = 50;
inline constexpr int kCaptionPadding = 50;
inline constexpr int kArrowRoom = 15;
inline constexpr int kOpeningMs = 100;
inline constexpr char kWindowTitle[] = "Ex_DirectUI_Menu";
}  // namespace popupmenu

// Where a menu window goes.
struct MenuPlacement {
    int x = 0;
    int y = 0;
    bool flipped = false;  // a sub-menu opening on the left of its parent
};

// A context menu of `size` at screen point `at`, kept clear of the work area's
// right and bottom edges. Screen pixels throughout.
MenuPlacement placeContextMenu(POINT at, SIZE size, const RECT& workArea);
// A sub-menu of `size` beside the entry `item` (window coordinates of the
// parent menu window `parent`, a screen rectangle). Screen pixels throughout.
MenuPlacement placeSubMenu(const RECT& parent, const ElementRect& item, SIZE size, const RECT& workArea);

class Ex_PopupMenu : public SubMenu {
public:
    // Shows the menu beside the highlighted entry of the menu window
    // `parentMenuWindow`; nothing when that window has no highlighted entry.
    void popupSubmenu(HWND parentMenuWindow, MenuOpening opening) override;
    // Shows the menu as a context menu at screen point (x, y), or at the
    // pointer when both are 0. With an owner, commands go to the owner window
    // for `target`, or, without a target, for the owner's element under the
    // pointer; that element receives the keyboard focus first.
    // Opened from the keyboard, its first entry is highlighted.
    void popupAt(HWND owner = nullptr,
                 int x = 0,
                 int y = 0,
                 ElementHandle target = nullptr,
                 MenuOpening opening = MenuOpening::kPointer);
    // What a screen reader calls the menu ("菜单" unless set).
    void setAccessibleName(std::wstring name) { accessibleName_ = std::move(name); }

    // Item operations; indexes run from 1. An invalid index does nothing and
    // answers 0, false or an empty text.
    void addItem(std::string_view caption, const MenuItemOptions& options = {});
    bool removeItem(int index);
    void clearItems() { items_.clear(); }
    int itemState(int index, std::optional<int> value = std::nullopt);
    // The caption as ANSI (GBK) text.
    std::string itemText(int index, std::optional<std::string> text = std::nullopt);
    // The caption as raw UTF-16 bytes.
    std::vector<std::uint8_t> itemTextBytes(int index, std::optional<std::vector<std::uint8_t>> bytes = std::nullopt);
    std::vector<std::uint8_t> itemIcon(int index, std::optional<std::vector<std::uint8_t>> bytes = std::nullopt);
    bool isValidIndex(int index) const { return index >= 1 && index <= static_cast<int>(items_.size()); }
    int itemCount() const { return static_cast<int>(items_.size()); }
    const MenuItem& itemAt(int index) const { return items_.at(static_cast<size_t>(index - 1)); }

    // 0 measures the captions; 1 to 49 count as 50.
    void setMinimumWidth(int value) { minimumWidth = value; }
    Ex_PopupMenu& ref() { return *this; }
    void setInitHandler(MenuInitHandler handler) { initHandler = std::move(handler); }
    void setPaintHandler(MenuPaintHandler handler) { paintHandler = std::move(handler); }

    int minimumWidth = 0;
    MenuInitHandler initHandler;
    MenuPaintHandler paintHandler;  // none: the default painter

private:
    MenuItem* at(int index) { return isValidIndex(index) ? &items_[static_cast<size_t>(index - 1)] : nullptr; }

    // Copying a menu copies its items; sub-menus are shared between the copies.
    std::vector<MenuItem> items_;
    std::wstring accessibleName_ = L"菜单";
};

// The default look of a menu window: a white rounded panel with a soft shadow
// and the icon column, on a transparent window.
void paintMenuBackground(HWND window, GpGraphics* graphics, int width, int height);

// The size of the menu window for these entries in layout pixels: see the
// geometry above. Captions are measured on `dc`'s current font, whose
// extents are screen pixels at `dcScale` (the system's, for a screen DC).
SIZE measureMenu(const std::vector<MenuItem>& items, int minimumWidth, HDC dc, const DisplayScale& dcScale = {});

}  // namespace ex
