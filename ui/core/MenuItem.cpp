/*
 * Implements one entry of a popup menu: its drawing, its command and the opening and closing of
 * its sub-menu. eventProc() receives the events and passes them on to draw(), choose() or
 * trackSubMenu(). Hover and focus events redraw with state 1 or 0, and hovering also starts a
 * timer whose expiry runs trackSubMenu(). The items of a menu share its host's focusElement and
 * hotElement, while window properties link the menu to its root, its open sub-menu and the item
 * that opened it.
 */
#include "ui/core/MenuItem.h"

#include "ui/core/Accessible.h"
#include "ui/core/ButtonBase.h"
#include "ui/core/Contrast.h"
#include "ui/core/Dispatch.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Engine.h"
#include "ui/core/Image.h"
#include "ui/core/Paint.h"
#include "ui/core/StringFormat.h"

#include <array>

namespace ex {
namespace {

// Decoded on first use and kept for the life of the process, like the other
// engine artwork (GDI+ is never shut down); each larger version when a menu
// first draws at its scale.
ScaledBitmap checkMarkImage(float scale) {
    static const ScaledImage image(engine().artwork.checkMark);
    return image.at(scale);
}

// Multiplies the three colour channels and leaves alpha alone, cutting off fractions: 0xFFFFFFFF
// by 0.82 gives 209 per channel, so 0xFFD1D1D1. The factor must lie between 0 and 1, or a channel
// could run into its neighbour.
ARGB scaled(ARGB colour, double factor) {
    const auto part = [&](int shift) {
        return static_cast<ARGB>(static_cast<int>(((colour >> shift) & 0xFFu) * factor)) << shift;
    };
    return (colour & 0xFF000000u) | part(16) | part(8) | part(0);
}

HWND windowProperty(HWND window, const wchar_t* name) {
    return static_cast<HWND>(GetPropW(window, name));
}

// Points right, its tip 8 pixels in from the right edge: for a 150 by 22 item the corners are
// (138, 7), (138, 15) and (142, 11). The outline comes first, so the fill covers its inner part.
void fillArrow(GpGraphics* graphics, float width, float height) {
    const float middle = height / 2;
    const std::array<PointF, 3> points{PointF(width - 12, middle - 4), PointF(width - 12, middle + 4),
                                       PointF(width - 8, middle)};
    GpSolidFill* rawBrush = nullptr;
    GdipCreateSolidFill(scaled(argbColor(RGB(0, 0, 0), 120), 0.8), &rawBrush);
    BrushPtr brush = asBrush(rawBrush);
    GpPen* rawPen = nullptr;
    GdipCreatePen1(scaled(argbColor(RGB(255, 255, 255), 230), 0.8), 1.0f, Gdiplus::UnitWorld, &rawPen);
    PenPtr pen(rawPen);
    if (pen)
        GdipDrawPolygon(graphics, pen.get(), points.data(), 3);
    if (brush)
        GdipFillPolygon(graphics, brush.get(), points.data(), 3, Gdiplus::FillModeAlternate);
}

}  // namespace

// Runs before the element is created, so the record, icon and format are in place when the first
// events arrive. The format is made for the caller to own, and stringFormat takes it over from the
// temporary holder.
void Ex_MenuItem::prepare(const MenuItem& item) {
    itemRecord = item;
    icon_ = loadBitmap(itemRecord.icon);
    drawnState = 0;
    Ex_StringFormat holder;
    holder.createFormat(Gdiplus::StringFormatFlagsNoWrap, 0, FormatOwner::kCaller);
    holder.alignment(Gdiplus::StringAlignmentNear);
    holder.trimming(Gdiplus::StringTrimmingEllipsisCharacter);
    holder.hotkeyPrefix(Gdiplus::HotkeyPrefixShow);
    stringFormat.reset(holder.handle());
    // The caption sits in the middle of the 22-pixel row, level with the icon.
    if (stringFormat)
        GdipSetStringFormatLineAlign(stringFormat.get(), Gdiplus::StringAlignmentCenter);
}

ElementHandle Ex_MenuItem::create(ElementParent parent,
                                  int x,
                                  int y,
                                  int width,
                                  int height,
                                  const MenuItem& item,
                                  std::optional<int> visible) {
    prepare(item);
    const ElementRect rect = rectFromInts(x, y, width, height);
    return Ex_Element::create(parent, rect, kind::kMenuItem, {.visible = visible.value_or(1), .focusable = 1});
}

MenuItem Ex_MenuItem::item(std::optional<MenuItem> record) {
    if (record) {
        itemRecord = std::move(*record);
        icon_ = loadBitmap(itemRecord.icon);
    }
    return itemRecord;
}

bool Ex_MenuItem::focused() const {
    return fields.host && fields.host->focusElement == this;
}

// Draws the whole entry; state 1 means highlighted. The state is remembered at the end, so that
// kRedraw can repeat it and describeAccessible() can report it; when beginDraw() fails, the old
// one stays.
void Ex_MenuItem::draw(ElementHandle element, int state) {
    PaintContext context;
    if (!beginDraw(element, context, std::nullopt, Commit::kClearAndShow))
        return;
    GpGraphics* graphics = context.graphics;
    const float width = fields.rect.width;
    const float height = fields.rect.height;
    const ElementRect area{0, 0, width, height};

    if (itemRecord.kind == menu::kKindSeparator) {
        drawLine(graphics, contrastColour(argbColor(0xCCC3B7), SystemColour::kGrayText), 0, 1, width - 3, 1, 1.0f);
    } else {
        const bool subMenuEntry = itemRecord.kind == menu::kKindSubMenu;
        // An entry whose sub-menu is open keeps its highlight.
        const bool highlighted = state == 1 || (subMenuEntry && focused());
        // High contrast: the system's colours, the highlight included.
        const bool contrast = highContrast();
        ARGB captionColour =
            contrast ? systemColour(fields.disabled != 0 ? SystemColour::kGrayText : SystemColour::kWindowText)
                     : itemRecord.textColour;
        if (highlighted) {
            captionColour = contrast ? systemColour(SystemColour::kHighlightText) : argbColor(RGB(255, 255, 255), 240);
            const ARGB fillColour = contrast ? systemColour(SystemColour::kHighlight) : itemRecord.highlightColour;
            if (fillColour != 0) {
                GpSolidFill* rawBrush = nullptr;
                GdipCreateSolidFill(fillColour, &rawBrush);
                BrushPtr brush = asBrush(rawBrush);
                if (brush)
                    GdipFillRectangle(graphics, brush.get(), 0, 0, width, height);
                drawFrame(graphics, area, contrast ? fillColour : scaled(fillColour, 0.82));
            }
        }
        const ElementRect captionRect{menuitem::kCaptionIndent, 0, width - menuitem::kCaptionIndent, height};
        drawText(graphics, captionRect, std::wstring_view(itemRecord.caption), engine().defaultFont, captionColour,
                 stringFormat.get(), itemRecord.extra1, itemRecord.extra2);
        if (subMenuEntry)
            fillArrow(graphics, width, height);
        // The check mark takes the place of the item's own icon. That icon has a single version,
        // hence the default density of 1; without an icon the result tests false and the space
        // stays blank.
        const ScaledBitmap icon = itemRecord.state == menu::kStateChecked ? checkMarkImage(displayScale().factor())
                                                                          : ScaledBitmap{icon_.get()};
        if (icon)
            drawImageCentered(graphics, icon, {2, 1, 20, 20}, ImageAnchor::kCentre);
    }
    endDraw(element, context);
    drawnState = state;
}

void Ex_MenuItem::choose() {
    // Everything needed is copied first: the callback or the owner's handling
    // of WM_COMMAND may destroy this item together with its menu.
    const MenuItem chosen = itemRecord;
    const HWND menuWindow = fields.window;
    // Hidden before the command runs, so the menu is not left on screen while the handler works.
    ShowWindow(menuWindow, SW_HIDE);
    const HWND root = windowProperty(menuWindow, kMenuRootProperty);
    HWND owner = nullptr;
    if (root && IsWindow(root)) {
        owner = GetParent(root);
        if (owner)
            SetForegroundWindow(owner);
        // Posted, not sent: closing at once could destroy this item in the middle of the method,
        // and the target property is still read from `root` below.
        PostMessageW(root, WM_CLOSE, 0, 0);
    }
    // The flag wins over the callback: with it set, the callback is not run even when there is no
    // owner to send to.
    if (chosen.flags & menu::kFlagSendCommand) {
        if (!owner)
            return;
        // The element the menu was opened for, if it still exists; the
        // owner's host hands the command to its focus element either way.
        auto target = static_cast<ElementHandle>(GetPropW(root, kMenuTargetProperty));
        if (!isLiveElement(owner, target))
            target = nullptr;
        SendMessageW(owner, WM_COMMAND, static_cast<WPARAM>(chosen.commandId), reinterpret_cast<LPARAM>(target));
    } else if (chosen.callback) {
        chosen.callback();
    }
}

// Works in two halves. With a sub-menu open, it keeps it while the pointer is over another menu of
// the chain or over the item that opened it, and otherwise closes it and checks again, at once or
// after a delay. With none open, it opens this item's own, provided the item is hot.
void Ex_MenuItem::trackSubMenu(ElementHandle element, SubMenuRecheck recheck) {
    Ex_HostRecord* host = fields.host;
    const HWND menuWindow = fields.window;
    if (!host || !menuWindow)
        return;
    const HWND sub = windowProperty(menuWindow, kSubMenuProperty);
    if (sub && IsWindow(sub)) {
        POINT pointer{};
        GetCursorPos(&pointer);
        const HWND under = WindowFromPoint(pointer);
        auto active = static_cast<ElementHandle>(GetPropW(menuWindow, kActiveItemProperty));
        if (!isLiveElement(menuWindow, active))
            active = nullptr;
        // Over the sub-menu, or over a menu further down the same chain.
        const HWND root = windowProperty(menuWindow, kMenuRootProperty);
        if (under == sub ||
            (under && under != menuWindow && root && windowProperty(under, kMenuRootProperty) == root)) {
            if (active) {
                // The order matters: kMouseLeft draws with state 0, and the item keeps its
                // highlight because draw() finds it focused and a sub-menu entry.
                host->focusElement = active;
                dispatchEvent(active, event::kMouseLeft, 0, 0);
            }
            return;
        }
        POINT client = pointer;
        ScreenToClient(menuWindow, &client);
        if (hitTest(*host, host->scale.toLayout(client.x), host->scale.toLayout(client.y)) == active)
            return;
        // The menu that keeps going must hold the activation when the
        // sub-menu goes, or the engine's hook would close the whole chain.
        SetForegroundWindow(menuWindow);
        // Removed before the recheck: the posted close leaves `sub` a valid window for now, and
        // the call below would find it again and recurse. With the property gone, that call goes
        // on to the opening half.
        RemovePropW(menuWindow, kSubMenuProperty);
        PostMessageW(sub, WM_CLOSE, 0, 0);
        if (recheck == SubMenuRecheck::kAtOnce) {
            trackSubMenu(element, SubMenuRecheck::kAtOnce);
        } else {
            SetTimer(menuWindow, elementTimerId(this), menuitem::kSubMenuCloseDelayMs, nullptr);
        }
        return;
    }
    // The pointer may have moved on during the delay, so an item that is no longer hot opens
    // nothing.
    if (host->hotElement != this || itemRecord.kind != menu::kKindSubMenu || !itemRecord.subMenu)
        return;
    host->focusElement = this;
    draw(element, 1);
    // Set before the popup starts, since checks made during its loop read it to tell which item is
    // open.
    SetPropW(menuWindow, kActiveItemProperty, this);
    // Kept alive here: the menu shown runs its own loop, during which this
    // item may be destroyed together with its record.
    const std::shared_ptr<SubMenu> subMenu = itemRecord.subMenu;
    subMenu->popupSubmenu(menuWindow, subMenuOpening_);
}

void Ex_MenuItem::openSubMenuByKey(ElementHandle element) {
    if (itemRecord.kind != menu::kKindSubMenu || !fields.host)
        return;
    // trackSubMenu() opens for the hot item alone, so a key press must make this item hot first,
    // wherever the pointer is.
    fields.host->hotElement = this;
    subMenuOpening_ = MenuOpening::kKeyboard;
    trackSubMenu(element, SubMenuRecheck::kAtOnce);
    subMenuOpening_ = MenuOpening::kPointer;
}

int Ex_MenuItem::eventProc(ElementHandle element, int code, intptr_t, intptr_t) {
    switch (code) {
        case event::kCreated:
            if (const wchar_t key = accessKeyOf(itemRecord.caption)) {
                SendMessageW(fields.window, msg::kRegisterAccessKey, reinterpret_cast<WPARAM>(this),
                             static_cast<LPARAM>(key));
            }
            draw(element, 0);
            break;
        case event::kRedraw:
            draw(element, drawnState);
            break;
        case event::kDestroyed:
            // Gives back the icon and format now, not when the object itself goes; prepare() fills
            // them again.
            itemRecord = MenuItem{};
            icon_.reset();
            stringFormat.reset();
            drawnState = 0;
            break;
        case event::kMouseEntered: {
            Ex_HostRecord* host = fields.host;
            if (host && host->focusElement) {
                ElementHandle previous = host->focusElement;
                // Cleared before the event: the previous item redraws in response, and while it
                // was still the focus an entry with a sub-menu would stay highlighted.
                host->focusElement = nullptr;
                dispatchEvent(previous, event::kMouseLeft, 0, 0);
            }
            draw(element, 1);
            // The highlighted entry is where a reader is, as in the
            // system's menus.
            if (itemRecord.kind != menu::kKindSeparator)
                announce(EVENT_OBJECT_FOCUS, this);
            SetTimer(fields.window, elementTimerId(this), menuitem::kSubMenuDelayMs, nullptr);
            break;
        }
        case event::kMouseLeft:
            draw(element, 0);
            break;
        // The keys move the highlight as the menu's focus (ui/text/PopupMenu.cpp).
        case event::kFocusGained:
            draw(element, 1);
            break;
        case event::kFocusLost:
            draw(element, 0);
            break;
        case event::kTimer:
            // Window timers repeat, so this one is stopped at its first tick. That must come
            // before trackSubMenu(), which may start it anew or sit in the sub-menu's loop.
            KillTimer(fields.window, elementTimerId(this));
            trackSubMenu(element, SubMenuRecheck::kAfterDelay);
            break;
        case event::kClicked:
            if (itemRecord.kind == menu::kKindSubMenu) {
                if (fields.host)
                    fields.host->hotElement = this;
                trackSubMenu(element, SubMenuRecheck::kAtOnce);
            } else if (itemRecord.kind != menu::kKindSeparator) {
                choose();
            }
            break;
        default:
            break;
    }
    return kNotHandled;
}

void Ex_MenuItem::describeAccessible(AccessibleDescription& description) {
    // The base fills in the general part first, and the lines below override it. A separator
    // leaves early, so no name, shortcut or action is set for it here.
    Ex_Element::describeAccessible(description);
    if (itemRecord.kind == menu::kKindSeparator) {
        description.role = ROLE_SYSTEM_SEPARATOR;
        return;
    }
    description.role = ROLE_SYSTEM_MENUITEM;
    description.name = withoutAccessMarks(itemRecord.caption);
    description.shortcut = accessKeyShortcut(accessKeyOf(itemRecord.caption));
    if (itemRecord.state == menu::kStateChecked)
        description.states |= STATE_SYSTEM_CHECKED;
    if (itemRecord.kind == menu::kKindSubMenu)
        description.states |= STATE_SYSTEM_HASPOPUP;
    if (drawnState == 1)
        description.states |= STATE_SYSTEM_HOTTRACKED;
    description.defaultAction = itemRecord.kind == menu::kKindSubMenu ? action::kOpen : action::kExecute;
}

}  // namespace ex
