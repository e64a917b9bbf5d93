#include "ui/core/CaptionButton.h"

#include "ui/core/Accessible.h"
#include "ui/core/Engine.h"
#include "ui/core/EventCodes.h"
#include "ui/core/Paint.h"

namespace ex {
namespace {

constexpr int kTransitionPeriodMs = 60;

}  // namespace

std::optional<SpriteCell> captionSpriteCell(int buttonType, int state, bool zoomed) {
    int column = 0;
    switch (state) {
        case 0:
        case 3:
        case -1:
            column = 0;
            break;
        case 1:
            column = 1;
            break;
        case 2:
            column = 2;
            break;
        default:
            return std::nullopt;
    }
    if (buttonType == caption::kClose)
        return SpriteCell{40 * column, 2, 39, 19};
    int first = 0;
    switch (buttonType) {
        case caption::kMaximize:
            first = zoomed ? 207 : 120;
            break;
        case caption::kMinimize:
            first = 294;
            break;
        case 32:
            first = 381;
            break;
        case 64:
            first = 468;
            break;
        case 128:
            first = 555;
            break;
        case 256:
            first = 642;
            break;
        default:
            return std::nullopt;
    }
    return SpriteCell{first + 29 * column, 2, 28, 19};
}

ElementHandle Ex_CaptionButton::create(ElementParent parent,
                                       int x,
                                       int y,
                                       int width,
                                       int height,
                                       int type,
                                       std::optional<int> visible) {
    buttonType = type;
    const ElementRect rect = rectFromInts(x, y, width, height);
    return Ex_Element::create(parent, rect, kind::kCaptionButton,
                              {.visible = visible.value_or(1),
                               .focusable = 0,
                               .transitionPeriod = kTransitionPeriodMs,
                               .transitionFrames = 0,
                               .transitionKind = 0});
}

void Ex_CaptionButton::draw(ElementHandle element, int state, bool force, int frames) {
    if (state == drawnState && !force)
        return;
    fields.transitionFrames = frames;
    PaintContext context;
    if (!beginDraw(element, context, std::nullopt, 1))
        return;
    GpBitmap* sprite = engine().captionSprite;
    const auto cell = captionSpriteCell(buttonType, state, IsZoomed(fields.window) != FALSE);
    if (sprite && cell) {
        GdipDrawImageRectRect(context.graphics, sprite, 0, 0, fields.rect.width, fields.rect.height,
                              static_cast<REAL>(cell->x), static_cast<REAL>(cell->y), static_cast<REAL>(cell->width),
                              static_cast<REAL>(cell->height), Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
    }
    endDraw(element, context);
    drawnState = state;
}

void Ex_CaptionButton::click() {
    if (fields.disabled)
        return;
    HWND window = fields.window;
    switch (buttonType) {
        case caption::kClose:
            PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        case caption::kMaximize:
            PostMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, 0);
            break;
        case caption::kMinimize:
            if (!IsIconic(window))
                PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            break;
        default:
            break;
    }
}

int Ex_CaptionButton::eventProc(ElementHandle element, int code, intptr_t, intptr_t) {
    switch (code) {
        case event::kDestroyed:
            buttonType = 0;
            drawnState = 0;
            break;
        case event::kRedraw:
            draw(element, 0, true, 0);
            break;
        case event::kLeftDown:
            draw(element, 2, false, 0);
            break;
        case event::kLeftUp:
            draw(element, 1, false, 0);
            break;
        case event::kMouseEntered:
            draw(element, 1, false, 3);
            break;
        case event::kMouseLeft:
            draw(element, 0, false, 4);
            break;
        case event::kClicked:
            click();
            break;
        case event::kMayBePressed:
            return 0;
        case event::kMoved:
            if (buttonType == caption::kMaximize)
                draw(element, 0, true, 0);
            break;
        default:
            break;
    }
    return kNotHandled;
}

long Ex_CaptionButton::accessibleRole() {
    return ROLE_SYSTEM_PUSHBUTTON;
}

std::wstring Ex_CaptionButton::accessibleName() {
    switch (buttonType) {
        case caption::kClose:
            return L"关闭";
        case caption::kMaximize:
            return IsZoomed(fields.window) ? L"还原" : L"最大化";
        case caption::kMinimize:
            return L"最小化";
        default:
            return {};
    }
}

std::wstring Ex_CaptionButton::accessibleDefaultAction() {
    return action::kPress;
}

}  // namespace ex
