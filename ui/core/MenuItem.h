// Ex_MenuItem: the element that shows one entry of a popup menu inside the
// menu's window (kind 20): the icon or check mark, the caption with its access
// key, the highlight under the pointer, the arrow of an entry that opens a
// sub-menu, or a separator line. A click turns into the chosen command and
// closes the menu chain; pointer moves open and close cascading sub-menus.
//
// The menu windows that hold items are linked through window properties (set
// by the popup menu, ui/text/PopupMenu.h): "Ex_DirectUI_Host" the root menu
// window of the chain, "Ex_DirectUI_Event" on the root the element of the
// owner window that receives WM_COMMAND, "Ex_DirectUI_Sub" the sub-menu window
// open from a menu window, "Ex_DirectUI_Act" the item whose sub-menu is open.
// Handles read from those properties are checked before use.
//
// Surface layout (element coordinates): icon column (2, 1, 20, 20), caption
// from x 30, sub-menu arrow at the right edge; a separator is one line at y 1.
#pragma once

#include "ui/core/Color.h"
#include "ui/core/Element.h"
#include "ui/core/EventCodes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ex {

// How a menu is opened: by the pointer, or from the keyboard, which
// highlights its first entry so that the arrows go on from there and a screen
// reader reads it.
enum class MenuOpening { kPointer, kKeyboard };

// What a sub-menu entry opens. Implemented by the popup menu, which lives
// above this module.
class SubMenu {
public:
    SubMenu() = default;
    SubMenu(const SubMenu&) = default;
    SubMenu& operator=(const SubMenu&) = default;
    virtual ~SubMenu() = default;
    // Shows the menu beside the highlighted item of `parentMenuWindow` and
    // returns once it is closed (it runs its own message loop).
    virtual void popupSubmenu(HWND parentMenuWindow, MenuOpening opening) = 0;
};

// One entry of a popup menu.
struct MenuItem {
    std::wstring caption;
    std::vector<std::uint8_t> icon;  // encoded image; drawn in the icon column
    int state = menu::kStateNormal;  // -1 disabled, 4 checked, 5 hidden
    int kind = menu::kKindCommand;   // 1 separator, 2 opens `subMenu`
    int flags = 0;                   // menu::kFlagSendCommand: WM_COMMAND, else `callback`
    int commandId = 0;
    std::function<void()> callback;
    std::shared_ptr<SubMenu> subMenu;
    ARGB textColour = argbColor(RGB(0, 0, 0), 210);
    int extra1 = 0;                                            // text effect of the caption (drawText)
    ARGB extra2 = 0;                                           // its effect colour
    ARGB highlightColour = argbColor(RGB(48, 134, 198), 230);  // 0: no fill
};

namespace menuitem {
inline constexpr int kSubMenuDelayMs = 500;
inline constexpr int kSubMenuCloseDelayMs = 300;
inline constexpr int kCaptionIndent = 30;
}  // namespace menuitem

// When trackSubMenu looks again after it closed another item's sub-menu.
enum class SubMenuRecheck { kAfterDelay, kAtOnce };

class Ex_MenuItem : public Ex_Element {
public:
    ElementHandle create(ElementParent parent,
                         int x,
                         int y,
                         int width,
                         int height,
                         const MenuItem& item,
                         std::optional<int> visible = std::nullopt);

    int eventProc(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    // A menu item (a separator for kind 1): checked, opening a sub-menu or
    // choosing its command as a click does.
    void describeAccessible(AccessibleDescription& description) override;
    // Replaces the whole record when one is given; answers a copy.
    MenuItem item(std::optional<MenuItem> record = std::nullopt);
    // Decides whether this item's sub-menu opens, stays or closes. After
    // closing another sub-menu it checks again at once or 300 ms later.
    virtual void trackSubMenu(ElementHandle element, SubMenuRecheck recheck);
    // Opens this entry's sub-menu at once with its first entry highlighted,
    // as Right or Enter on the highlighted entry does.
    void openSubMenuByKey(ElementHandle element);
    // Draws state 0 (normal) or 1 (highlighted).
    virtual void draw(ElementHandle element, int state);

    MenuItem itemRecord;
    int drawnState = 0;
    StringFormatPtr stringFormat;

private:
    void prepare(const MenuItem& item);
    void choose();
    bool focused() const;

    BitmapPtr icon_;  // itemRecord.icon, decoded once
    MenuOpening subMenuOpening_ = MenuOpening::kPointer;
};

}  // namespace ex
