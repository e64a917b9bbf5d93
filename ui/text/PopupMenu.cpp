#include "ui/text/PopupMenu.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"
#include "ui/core/Contrast.h"
#include "ui/core/Dispatch.h"
#include "ui/core/DrawingToolkit.h"
#include "ui/core/Engine.h"
#include "ui/core/EngineMessageHook.h"
#include "ui/core/Paint.h"
#include "ui/window/WindowHost.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace ex {
namespace {

// Style bits a menu window must not keep once its host is attached: the
// system menu among them, which would otherwise make Alt+Space open it.
constexpr LONG_PTR kStrippedStyle = 0x804B0;
constexpr int kSubMenuEffect = opening::kWipeFromLeft;
constexpr int kFlippedSubMenuEffect = opening::kWipeFromRight;
constexpr int kMenuOpacity = 240;
// A separator runs from just right of the icon column to short of the
// panel's right edge.
constexpr int kSeparatorLeft = 33;
constexpr int kSeparatorRightInset = 7;

RECT workArea() {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

int effectiveMinimumWidth(int minimumWidth) {
    if (minimumWidth <= 0)
        return 0;
    return std::max(minimumWidth, popupmenu::kSmallestWidth);
}

// Everything one showing of a menu needs, copied out of the menu object.
struct ShowRequest {
    HWND owner = nullptr;  // context mode: the owner window; sub-menu mode: the parent menu window
    int x = 0;
    int y = 0;
    int minimumWidth = 0;
    std::vector<MenuItem> items;
    bool contextMode = true;
    MenuInitHandler initHandler;
    MenuPaintHandler paintHandler;
    ElementHandle target = nullptr;
    MenuOpening opening = MenuOpening::kPointer;
    std::wstring accessibleName;
};

// The owner's element that the commands go to: the given target when it is
// one of the owner's live elements, else the element under the pointer.
ElementHandle commandTarget(HWND owner, ElementHandle target) {
    const Ex_HostRecord* host = hostOf(owner);
    if (!host)
        return nullptr;
    if (target)
        return host->isLive(target) ? target : nullptr;
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(owner, &pointer);
    return hitTest(*host, host->scale.toLayout(pointer.x), host->scale.toLayout(pointer.y));
}

// The scale a menu opens at: its owner's (the window it is shown for, or its
// parent menu), else the system's.
DisplayScale menuScale(HWND owner) {
    return DisplayScale(owner && IsWindow(owner) ? windowDpi(owner) : systemDpi());
}

// Where the menu goes, in screen pixels: at the request's point (or the
// pointer) for a context menu, beside the parent's highlighted entry for a
// sub-menu; nothing when a sub-menu's parent has no highlighted entry.
// `size` is layout pixels, opening at `scale`.
std::optional<MenuPlacement> placeMenu(const ShowRequest& request, SIZE size, const DisplayScale& scale) {
    const RECT work = workArea();
    const SIZE pixels{scale.lengthToPixels(static_cast<float>(size.cx)),
                      scale.lengthToPixels(static_cast<float>(size.cy))};
    if (request.contextMode) {
        POINT at{request.x, request.y};
        if (at.x == 0 && at.y == 0)
            GetCursorPos(&at);
        return placeContextMenu(at, pixels, work);
    }
    const Ex_HostRecord* parentHost = hostOf(request.owner);
    if (!parentHost || !parentHost->focusElement)
        return std::nullopt;
    RECT parent{};
    GetWindowRect(request.owner, &parent);
    const ElementRect entry = parentHost->scale.area(parentHost->focusElement->fields.rect);
    return placeSubMenu(parent, entry, pixels, work);
}

// The menu window, linked to its chain: a context menu is the root of its
// chain and records the element its commands go to (which takes the
// focus); a sub-menu hangs off its parent menu window.
HWND createMenuWindow(const ShowRequest& request, const MenuPlacement& place, SIZE size) {
    const HWND window = createTopLevelWindow({.owner = request.owner,
                                              .title = popupmenu::kWindowTitle,
                                              .pixelPosition = POINT{place.x, place.y},
                                              .width = static_cast<int>(size.cx),
                                              .height = static_cast<int>(size.cy),
                                              .style = WS_POPUP,
                                              .exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW});
    if (!window)
        return nullptr;
    SetPropW(window, kFlagsProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(windowKind::kPopupMenu)));
    if (request.contextMode) {
        SetPropW(window, kMenuRootProperty, window);
        if (request.owner) {
            ElementHandle target = commandTarget(request.owner, request.target);
            SetPropW(window, kMenuTargetProperty, target);
            if (target)
                SendMessageW(request.owner, msg::kFocusElement, 0, reinterpret_cast<LPARAM>(target));
        }
    } else {
        SetPropW(window, kMenuRootProperty, GetPropW(request.owner, kMenuRootProperty));
        SetPropW(request.owner, kSubMenuProperty, window);
    }
    return window;
}

// The entries the arrows stop at: every one but separators and disabled ones.
bool stopsArrow(ElementHandle e) {
    const auto* item = dynamic_cast<const Ex_MenuItem*>(e);
    return item && item->itemRecord.kind != menu::kKindSeparator && e->fields.disabled == 0 && e->fields.visible == 1;
}

// The entry the keys move from: the highlighted one, by the keys (the focus)
// or under the pointer.
ElementHandle highlightedEntry(const Ex_Window& host) {
    if (host.isLive(host.focusElement))
        return host.focusElement;
    return host.isLive(host.hotElement) ? host.hotElement : nullptr;
}

// Moves the highlight to the next entry the arrows stop at, down or up and
// round again; from none, to the first or the last. The highlight moves as the
// window's focus, which announces the entry to a screen reader.
void moveHighlight(Ex_Window& host, bool down) {
    std::vector<ElementHandle> stops;
    for (ElementHandle e = host.firstElement; e; e = e->fields.nextSibling) {
        if (stopsArrow(e) || e == highlightedEntry(host))
            stops.push_back(e);
    }
    if (stops.empty())
        return;
    const ElementHandle current = highlightedEntry(host);
    const auto at = std::find(stops.begin(), stops.end(), current);
    const size_t count = stops.size();
    size_t next = down ? 0 : count - 1;
    if (at != stops.end()) {
        const auto index = static_cast<size_t>(at - stops.begin());
        next = down ? (index + 1) % count : (index + count - 1) % count;
    }
    // The entry under the pointer lets go of its highlight first.
    if (ElementHandle hot = host.hotElement) {
        host.hotElement = nullptr;
        dispatchEvent(hot, event::kMouseLeft, 0, 0);
    }
    if (stops[next] != current || !host.focusElement)
        host.setFocusElement(stops[next], FocusCues::kShown);
}

// What a menu window does with a key beyond what the window host does
// (Enter and Space press the highlighted entry): the arrows walk the entries;
// Right, or Enter on an entry that opens a sub-menu, opens it; Left closes a
// sub-menu, whose parent keeps its highlight. True when the key was used.
bool onMenuKey(Ex_Window& host, HWND window, WPARAM key, bool contextMode) {
    auto* entry = dynamic_cast<Ex_MenuItem*>(host.focusElement);
    switch (key) {
        case VK_DOWN:
        case VK_UP:
            moveHighlight(host, key == VK_DOWN);
            return true;
        case VK_RIGHT:
            if (!entry || entry->itemRecord.kind != menu::kKindSubMenu || !host.takesInput(entry))
                return false;
            entry->openSubMenuByKey(entry);
            return true;
        case VK_RETURN: {
            // The entry the keys or the pointer highlight, as a click on it.
            auto* highlighted = dynamic_cast<Ex_MenuItem*>(highlightedEntry(host));
            if (!highlighted || !host.takesInput(highlighted))
                return false;
            if (highlighted->itemRecord.kind == menu::kKindSubMenu) {
                highlighted->openSubMenuByKey(highlighted);
            } else {
                host.clickElement(highlighted);
            }
            return true;
        }
        case VK_LEFT:
            if (contextMode)
                return false;
            PostMessageW(window, WM_CLOSE, 0, 0);
            return true;
        default:
            return false;
    }
}

// What a shown menu keeps besides its host: the request's mode and whether
// its end was announced.
struct MenuSession {
    bool contextMode = true;
    bool ended = false;
    // Where the pointer was last seen, on the screen: the system also sends
    // WM_MOUSEMOVE when a window changes under a pointer that stays put, and
    // such a move must not take the highlight from the keys.
    POINT pointer{};
};

// Whether a WM_MOUSEMOVE to `window` comes from the pointer moving.
bool pointerMoved(HWND window, LPARAM lParam, MenuSession& session) {
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(window, &at);
    if (at.x == session.pointer.x && at.y == session.pointer.y)
        return false;
    session.pointer = at;
    return true;
}

void attachMenuHost(Ex_Window& host, HWND window, const ShowRequest& request, MenuSession& session) {
    if (request.paintHandler) {
        host.callbacks.onPaintBackground = request.paintHandler;
    } else {
        host.callbacks.onPaintBackground = &paintMenuBackground;
    }
    host.callbacks.onMessage = [&host, &session](HWND menuWindow, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_KEYDOWN && onMenuKey(host, menuWindow, wParam, session.contextMode))
            return LRESULT{0};
        if (message == WM_MOUSEMOVE && !pointerMoved(menuWindow, lParam, session))
            return LRESULT{0};
        // The end is told while the menu object can still be read: as the
        // window hides (a chosen entry hides it first) or goes.
        if (!session.ended && ((message == WM_SHOWWINDOW && !wParam) || message == WM_DESTROY)) {
            session.ended = true;
            announceClient(EVENT_SYSTEM_MENUPOPUPEND, menuWindow);
        }
        return engineMessageHook(menuWindow, message, wParam, lParam);
    };
    // A reader names the menu by this, not by the window's title.
    host.accessibleName = request.accessibleName;
    host.attachWindow(window, {.backgroundColour = static_cast<int>(RGB(255, 255, 255)),
                               .captionFlags = 0,
                               .opacity = kMenuOpacity,
                               .frameStyle = frame::kNone,
                               .resizable = 0,
                               .dragAnywhere = 0});
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~kStrippedStyle);
}

// One element per entry that is not hidden, stacked from the top margin.
std::vector<std::unique_ptr<Ex_MenuItem>> createEntries(HWND window, const std::vector<MenuItem>& items, int width) {
    std::vector<std::unique_ptr<Ex_MenuItem>> elements;
    int top = popupmenu::kMargin;
    for (const MenuItem& item : items) {
        if (item.state == menu::kStateHidden)
            continue;
        auto& element = elements.emplace_back(std::make_unique<Element<Ex_MenuItem>>());
        if (item.kind == menu::kKindSeparator) {
            element->create(window, kSeparatorLeft, top, width - kSeparatorLeft - kSeparatorRightInset,
                            popupmenu::kSeparatorHeight, item);
            top += popupmenu::kSeparatorHeight;
        } else {
            element->create(window, popupmenu::kMargin, top, width - 2 * popupmenu::kMargin, popupmenu::kItemHeight,
                            item);
            top += popupmenu::kItemHeight;
        }
        if (item.state == menu::kStateDisabled)
            element->disabled(1);
    }
    return elements;
}

void openMenuWindow(Ex_Window& host, HWND window, SIZE size, bool contextMode, bool flipped, MenuOpening opening) {
    // Changes such as disabling an entry post their repaint, which a
    // sub-menu's opening effect would drop while it suspends painting:
    // compose what the window shows now.
    composeArea(window, {0, 0, static_cast<float>(size.cx), static_cast<float>(size.cy)}, host, host.graphics(),
                Presentation::kBufferOnly);
    const int effect = contextMode ? opening::kPlain : (flipped ? kFlippedSubMenuEffect : kSubMenuEffect);
    host.showWindowAnimated(effect, popupmenu::kOpeningMs);
    SetForegroundWindow(window);
    // A reader takes a menu's start only from a menu object: the client's.
    announceClient(EVENT_SYSTEM_MENUPOPUPSTART, window);
    if (opening == MenuOpening::kKeyboard)
        moveHighlight(host, true);
}

// Unlike the window loop, input for other windows is not dropped: the
// menu closes itself when the activation moves elsewhere.
void runMenuLoop(HWND window) {
    MSG message;
    while (IsWindow(window)) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // Leave WM_QUIT in the queue for the loops further out, as the
            // window loop and the message box do.
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void showMenu(const ShowRequest& request) {
    const int minimumWidth = effectiveMinimumWidth(request.minimumWidth);
    SIZE size{};
    {
        WindowDC screen(nullptr);
        size = measureMenu(request.items, minimumWidth, screen.get(), DisplayScale(systemDpi()));
    }
    const std::optional<MenuPlacement> place = placeMenu(request, size, menuScale(request.owner));
    if (!place)
        return;
    const HWND window = createMenuWindow(request, *place, size);
    if (!window)
        return;

    // Declared before the items: they go first, while the host still exists.
    MenuSession session{.contextMode = request.contextMode};
    GetCursorPos(&session.pointer);
    Ex_Window host;
    attachMenuHost(host, window, request, session);
    const auto entries = createEntries(window, request.items, static_cast<int>(size.cx));
    if (request.initHandler)
        request.initHandler(window, request.contextMode);
    if (IsWindow(window))
        openMenuWindow(host, window, size, request.contextMode, place->flipped, request.opening);
    runMenuLoop(window);

    // Left by WM_QUIT: the window still refers to this host and these items.
    if (IsWindow(window))
        DestroyWindow(window);
    if (!request.contextMode && GetPropW(request.owner, kSubMenuProperty) == window)
        RemovePropW(request.owner, kSubMenuProperty);
}

}  // namespace

MenuPlacement placeContextMenu(POINT at, SIZE size, const RECT& work) {
    MenuPlacement place{at.x, at.y, false};
    if (place.x + size.cx - 5 > work.right)
        place.x -= size.cx;
    if (place.y + size.cy > work.bottom)
        place.y = place.y - size.cy + 5;
    return place;
}

MenuPlacement placeSubMenu(const RECT& parent, const ElementRect& item, SIZE size, const RECT& work) {
    MenuPlacement place{parent.right - 10, parent.top + static_cast<int>(item.y) - 7, false};
    if (place.x + size.cx - 5 > work.right) {
        place.x = parent.left - size.cx + 10;
        place.flipped = true;
    }
    if (place.y + size.cy > work.bottom)
        place.y = parent.top + static_cast<int>(item.y + item.height) - size.cy + 7;
    return place;
}

SIZE measureMenu(const std::vector<MenuItem>& items, int minimumWidth, HDC dc, const DisplayScale& dcScale) {
    const int minimum = effectiveMinimumWidth(minimumWidth);
    SIZE size{minimum, 0};
    bool subMenus = false;
    for (const MenuItem& item : items) {
        if (item.state == menu::kStateHidden)
            continue;
        if (item.kind == menu::kKindSeparator) {
            size.cy += popupmenu::kSeparatorHeight;
            continue;
        }
        size.cy += popupmenu::kItemHeight;
        if (minimum == 0) {
            SIZE extent{};
            GetTextExtentPoint32W(dc, item.caption.c_str(), static_cast<int>(item.caption.size()), &extent);
            size.cx =
                std::max<LONG>(size.cx, dcScale.toLayout(static_cast<int>(extent.cx)) + popupmenu::kCaptionPadding);
        }
        subMenus = subMenus || item.kind == menu::kKindSubMenu;
    }
    size.cy += 2 * popupmenu::kMargin;
    if (subMenus)
        size.cx += popupmenu::kArrowRoom;
    return size;
}

void paintMenuBackground(HWND, GpGraphics* graphics, int width, int height) {
    GdipGraphicsClear(graphics, 0x00FFFFFF);
    if (highContrast()) {
        // The panel in the window colour framed in the text's, no shadow or
        // icon column.
        const ElementRect panel{6, 6, static_cast<float>(width - 12), static_cast<float>(height - 12)};
        fillRoundedRect(graphics, panel, 4, systemColour(SystemColour::kWindow));
        drawRoundedRect(graphics, panel, 4, systemColour(SystemColour::kWindowText), Gdiplus::DashStyleSolid);
        return;
    }
    ElementRect panel{6, 6, static_cast<float>(width - 12), static_cast<float>(height - 12)};
    fillRoundedRect(graphics, panel, 4, argbColor(RGB(255, 255, 255), 234));
    drawRoundedRect(graphics, panel, 4, argbColor(RGB(0, 0, 0), 125), Gdiplus::DashStyleSolid);
    struct Ring {
        int alpha;
        float d;
    };
    for (const Ring ring : {Ring{35, 7}, Ring{15, 10}, Ring{5, 13}}) {
        adjustRect(panel, -1, -1, 2, 2);
        drawRoundedRect(graphics, panel, ring.d, argbColor(RGB(0, 0, 0), ring.alpha), Gdiplus::DashStyleSolid);
    }
    PathPtr column = roundedRectPath({8, 8, 24, static_cast<float>(height - 16)}, 3);
    const ARGB columnColour = argbColor(RGB(209, 228, 236));
    GpSolidFill* rawBrush = nullptr;
    GdipCreateSolidFill(columnColour, &rawBrush);
    BrushPtr brush = asBrush(rawBrush);
    GpPen* rawPen = nullptr;
    GdipCreatePen1(columnColour, 1.0f, Gdiplus::UnitWorld, &rawPen);
    PenPtr pen(rawPen);
    if (column && brush)
        GdipFillPath(graphics, brush.get(), column.get());
    if (column && pen)
        GdipDrawPath(graphics, pen.get(), column.get());
}

void Ex_PopupMenu::popupSubmenu(HWND parentMenuWindow, MenuOpening opening) {
    if (!parentMenuWindow || !IsWindow(parentMenuWindow))
        return;
    // A sub-menu is named, as the system's are, by the entry that opens it.
    const Ex_HostRecord* parent = hostOf(parentMenuWindow);
    const auto* entry = dynamic_cast<const Ex_MenuItem*>(parent ? parent->focusElement : nullptr);
    showMenu({.owner = parentMenuWindow,
              .minimumWidth = minimumWidth,
              .items = items_,
              .contextMode = false,
              .initHandler = initHandler,
              .paintHandler = paintHandler,
              .opening = opening,
              .accessibleName = entry ? withoutAccessMarks(entry->itemRecord.caption) : accessibleName_});
}

void Ex_PopupMenu::popupAt(HWND owner, int x, int y, ElementHandle target, MenuOpening opening) {
    showMenu({.owner = owner,
              .x = x,
              .y = y,
              .minimumWidth = minimumWidth,
              .items = items_,
              .contextMode = true,
              .initHandler = initHandler,
              .paintHandler = paintHandler,
              .target = target,
              .opening = opening,
              .accessibleName = accessibleName_});
}

void Ex_PopupMenu::addItem(std::string_view caption, const MenuItemOptions& options) {
    MenuItem item;
    item.caption = toWide(caption);
    item.icon = options.icon;
    item.state = options.state.value_or(menu::kStateNormal);
    item.kind = options.kind.value_or(menu::kKindCommand);
    item.flags = options.flags.value_or(0);
    item.commandId = options.commandId.value_or(0);
    item.callback = options.callback;
    item.subMenu = options.subMenu;
    if (options.textColour)
        item.textColour = *options.textColour;
    item.extra1 = options.extra1.value_or(0);
    item.extra2 = options.extra2.value_or(0);
    if (options.highlightColour)
        item.highlightColour = *options.highlightColour;
    items_.push_back(std::move(item));
}

bool Ex_PopupMenu::removeItem(int index) {
    if (!isValidIndex(index))
        return false;
    items_.erase(items_.begin() + (index - 1));
    return true;
}

int Ex_PopupMenu::itemState(int index, std::optional<int> value) {
    MenuItem* item = at(index);
    if (!item)
        return 0;
    if (value)
        item->state = *value;
    return item->state;
}

std::string Ex_PopupMenu::itemText(int index, std::optional<std::string> text) {
    MenuItem* item = at(index);
    if (!item)
        return {};
    if (text)
        item->caption = toWide(*text);
    return toAnsi(item->caption);
}

std::vector<std::uint8_t> Ex_PopupMenu::itemTextBytes(int index, std::optional<std::vector<std::uint8_t>> bytes) {
    MenuItem* item = at(index);
    if (!item)
        return {};
    if (bytes) {
        // An odd trailing byte is not half a character: it is dropped, and so
        // is a terminator the bytes may carry.
        std::wstring caption(bytes->size() / sizeof(wchar_t), L'\0');
        if (!caption.empty())
            std::memcpy(caption.data(), bytes->data(), caption.size() * sizeof(wchar_t));
        while (!caption.empty() && caption.back() == L'\0')
            caption.pop_back();
        item->caption = std::move(caption);
    }
    std::vector<std::uint8_t> out(item->caption.size() * sizeof(wchar_t));
    if (!out.empty())
        std::memcpy(out.data(), item->caption.data(), out.size());
    return out;
}

std::vector<std::uint8_t> Ex_PopupMenu::itemIcon(int index, std::optional<std::vector<std::uint8_t>> bytes) {
    MenuItem* item = at(index);
    if (!item)
        return {};
    if (bytes)
        item->icon = std::move(*bytes);
    return item->icon;
}

}  // namespace ex
