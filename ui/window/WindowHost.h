// Ex_Window: binds one element tree to one existing top-level window.
//
// attachWindow subclasses the window through a per-window thunk, strips the
// system frame (the whole window becomes client area, so window and client
// coordinates coincide), keeps a back buffer and a background cache of the
// window's size, routes mouse and keyboard input to elements, shows tooltips
// and repaints dirty rectangles through its Ex_RepaintQueue. Layered windows
// are presented whole with UpdateLayeredWindow, plain ones with BitBlt.
//
// The class is split by concern: WindowHostAttach.cpp (attach, detach,
// resize, tooltips), WindowHostMessages.cpp (the message table),
// WindowHostInput.cpp (mouse, resize zones), WindowHostFocus.cpp (focus,
// keys, access keys) and
// WindowHostSkin.cpp (the skin, the caption buttons and the cross-fade) and
// WindowEffects.cpp (the opening and close effects).
//
// Lifetime: the host lives in a never-moving variable and outlives its
// window's attachment; WM_DESTROY detaches it and destroys its elements.
//
// Which message parameters the window procedure trusts. Any program of the
// desktop can send or post any message to the window:
// - Trusted, read as pointers: lParam of WM_SETTEXT (the text),
//   WM_GETMINMAXINFO (written to) and WM_WINDOWPOSCHANGED. The system makes
//   them: it refuses to post these messages, and a send from another process
//   reaches us with the data copied into this one.
// - Read as a pointer only when it points at readable memory of this process,
//   and then only as a position: lParam of WM_DPICHANGED (the suggested
//   rectangle). Its wParam is a number (the new dpi, kept within 48 to 960).
// - Handles and numbers only compared or handed back to the system: wParam
//   of WM_SETCURSOR, lParam of WM_ACTIVATE (the other window), both
//   parameters of WM_GETOBJECT.
// - Plain numbers handed to elements as event parameters: the keyboard,
//   mouse, WM_COMMAND and WM_IME_COMPOSITION parameters, WM_TIMER's lParam.
// - Untrusted element handles, used only when they name a live element of
//   this window: WM_TIMER's id, wParam of 0x280B, 0x2811 and 0x2812, lParam of
//   0x2800.
// - Untrusted pointers, read only when they are records the engine itself
//   put in flight to this window, message and wParam, or (0x2812 only, for a
//   live element of this window) an outside event record of the agreed form
//   and an event outside senders may send (see MessageRecords.h): lParam of
//   0x2810 and 0x2812.
// - 0x280D carries nothing.
#pragma once

#include "ui/core/Element.h"
#include "ui/core/Image.h"
#include "ui/core/MessageRecords.h"
#include "ui/window/RepaintQueue.h"
#include "ui/window/WindowProcThunk.h"

#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ex {

// A skin image decoded once, with the colour derived from it, for a program
// that shows the same skin again and again: every window and every switch
// given it shares the one decoded image instead of decoding the bytes anew.
// Whoever holds a DecodedSkin keeps its share as long as it likes; a window
// holds its own share until it draws another picture or goes. The 96-dpi
// version is decoded at once (its colour and darkness are the skin's); a
// larger version the first time a window draws the skin at its scale.
struct DecodedSkin {
    ScaledImage image;
    int colour = -1;  // the image's average colour over black (Windows RGB); -1 when it did not decode
};
DecodedSkin decodeSkin(const ImageSet& bytes);

// Whether a control given the focus shows its focus cues (a dashed frame, a
// button's running light), as it does when the keyboard moved the focus.
enum class FocusCues { kHidden, kShown };

struct AttachOptions {
    ImageSet skinImage;                   // encoded image bytes; empty for none
    std::optional<int> backgroundColour;  // Windows RGB; -1 when absent
    std::optional<int> captionFlags;
    std::optional<int> opacity;  // -1 (plain window) when absent
    std::optional<int> imageLayout;
    std::optional<int> frameStyle;
    std::optional<int> reservedSetting;
    std::optional<int> resizable;  // whether the window has WS_THICKFRAME when absent
    std::optional<int> dragAnywhere;
    std::optional<int> innerBorder;
    std::optional<int> blur;
    RECT sliceRect{};
    HWND skinSource = nullptr;
    const DecodedSkin* skin = nullptr;  // takes the place of skinImage when given
};

struct SkinRedraw {
    ImageSet image;
    std::optional<int> colour;
    int mode = 0;                       // 0 present at once, 1 cross-fade, -1 only render
    int quiet = 0;                      // 1: no "about to be rendered" event to the elements
    const DecodedSkin* skin = nullptr;  // takes the place of image when given
};

// callback(window, element, wParam, lParam, element kind)
using ElementCallback = std::function<void(HWND, ElementHandle, WPARAM, LPARAM, int)>;

struct HostCallbacks {
    std::function<void(HWND, GpGraphics*, int, int)> onPaintBackground;
    // Any answer but -1 is returned to Windows and ends the handling.
    std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> onMessage;
    std::function<void(HWND, int, int)> onResize;
    ElementCallback onElementMouseDown;
    ElementCallback onElementMouseUp;
    ElementCallback onElementClick;
    ElementCallback onElementDoubleClick;
    ElementCallback onElementRightDown;
    ElementCallback onElementRightUp;
    ElementCallback onElementLeave;
    ElementCallback onElementEnter;
    ElementCallback onElementFocus;
    ElementCallback onElementBlur;
};

struct Accelerator {
    ElementHandle element;
    int key;
};

// Resize zones of a resizable window, as SC_SIZE offsets.
enum class ResizeZone { None = 0, Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

class Ex_Window : public Ex_HostRecord {
public:
    Ex_Window() = default;
    ~Ex_Window() override;

    // 1 on success; 0 when `window` is not a window or this host is already bound.
    int attachWindow(HWND window, const AttachOptions& options = {});
    void detach();

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void queueRepaint(int mode, const ElementRect& rect) { repaintQueue.add(rect, mode); }
    void updateTooltip(ElementHandle element, std::optional<std::string> text) override;
    // Also tells the host's click callback, as a mouse click does.
    bool clickElement(ElementHandle element) override;
    bool onSysChar(WPARAM wParam, LPARAM lParam);
    // Clicks the first element that takes input among those registered for
    // the access key `character` (any case); false when there is none.
    bool clickAccessKey(int character);
    void onKeyDown(WPARAM wParam, LPARAM lParam);
    void onSize(WPARAM wParam, LPARAM lParam);
    // WM_DPICHANGED: the window moved to a screen of another scale. It takes
    // `suggested`'s position (the window stays where the system puts it;
    // none: where it is) and its layout size at the new scale, and makes its
    // element surfaces, fonts' renderings, images, buffers, skin and tool-tip
    // afresh at that scale: nothing is stretched.
    void onDpiChanged(int dpi, const RECT* suggested);
    void setAccelerator(ElementHandle element, int key);
    // A mouse message's position in screen pixels (lParam as Windows sends
    // it), routed in layout pixels.
    void onMouse(UINT message, WPARAM wParam, LPARAM pixels);
    // A mouse message's client position, screen pixels, as layout pixels
    // (packed the same way).
    LPARAM layoutPoint(LPARAM pixels) const;
    // Layout pixels, like every position after onMouse.
    ResizeZone resizeBorderHit(int x, int y) const;
    void setDragAnywhere(int value) { dragAnywhere = value; }
    void setFrameStyle(int value) { frameStyle = value; }
    void redrawSkin(const SkinRedraw& args);
    void layoutCaption();
    void setShadowColour(int rgb) { shadowColour = rgb; }
    // Gives `element` the focus, showing its focus cues as keyboard
    // navigation does or not. Refused unless acceptsFocus.
    void setFocusElement(ElementHandle element, FocusCues cues);
    // WM_ENABLE: a disabled window keeps no focus; enabled again, it gives the
    // focus back to the element that had it, if that can still take it.
    void onEnable(bool enabled);
    // WM_SETFOCUS: tells assistive technology which element has the focus
    // now that the window has the keyboard; the system announces only the
    // window's client area as it takes it.
    void announceFocus();
    // WM_SETTINGCHANGE and WM_SYSCOLORCHANGE: reads the high-contrast setting
    // again (ui/core/Contrast.h), and when it or its colours changed since
    // this window was drawn, draws the background and every element again.
    void onContrastChange();
    std::optional<HostSkin> skin() const override;

    // Keyboard operation of the whole window, off by default (then Tab walks
    // the top-level elements only). On: Tab and Shift+Tab walk every control
    // that takes input, inside containers too, in reading order (rows from
    // the top, each from the left), wrapping; the inner parts of a control
    // (a text box's scroll bars) are not stops of their own. A control whose
    // focus is hidden passes the focus on to the next one.
    void setKeyboardNavigation(bool on) { keyboardNavigation_ = on; }
    bool keyboardNavigation() const { return keyboardNavigation_; }
    // The stops Tab walks with keyboard navigation on, in order.
    std::vector<ElementHandle> tabOrder() const;
    // Gives the focus to the first stop of the tab order inside `container`
    // (a page just shown), with the focus cues of keyboard navigation when
    // the user's last input here was a key: a page reached with the mouse
    // shows no focus frame, as in the system's dialogs. Nothing when the
    // container holds no stop.
    void focusFirstControl(ElementHandle container);
    // Whether the last key or button press here was a key.
    FocusCues focusCues() const { return focusCues_; }
    // A button that answers Enter when the focus is on no push button or
    // link (on a check box, in a text box, or nowhere). Of several, the first
    // one shown answers; shown but disabled, Enter does nothing.
    void addDefaultButton(ElementHandle button);
    // That first shown one, the button Enter presses from elsewhere.
    ElementHandle defaultButton() const override;
    // The given rectangle of the back buffer, or the whole window.
    void presentRect(std::optional<ElementRect> rect = {});
    // Shows the window; effect 0 plainly, 1..7 with an opening effect of
    // `durationMs` (see WindowEffects.h).
    void showWindowAnimated(int effect, int durationMs = 200);
    void setCloseEffect(int kind) { closeEffect = kind; }
    // One 50 ms step of the cross-fade started by redrawSkin mode 1; the
    // fifth step reaches the new picture. Public so tests can step it.
    void crossFadeTick();
    bool crossFadeRunning() const { return crossFadeRunning_; }
    void setCursor(intptr_t cursor, CursorValue kind);

    // Whether the host is bound to a window now, its procedure in place.
    bool attached() const { return oldWindowProc != nullptr; }
    // The executable thunk the window's procedure points at while attached.
    const WindowProcThunk& windowThunk() const { return thunk; }
    // The cross-fade's snapshot of the old picture and how far it has faded.
    const DibSurface& crossFadeSnapshot() const { return fade; }
    int crossFadeAlpha() const { return fadeAlpha; }
    // No repaint request is waiting or being drawn.
    bool repaintIdle() const { return repaintQueue.isIdle(); }

    HostCallbacks callbacks;

    HWND skinSource = nullptr;
    // Shared with every window that takes this one as its skin source: a
    // borrower keeps drawing the picture it took even after this window
    // replaces its image or goes, and the last holder disposes it. Each
    // window draws the version made for its own scale.
    ScaledImage backgroundImage;
    int backgroundColour = -1;
    int captionFlags = 0;
    WindowHandle tooltipWindow;
    int frameStyle = frame::kRounded;
    int imageLayout = layout::kNatural;
    int shadowColour = -1;
    int resizable = 0;
    int dragAnywhere = 1;
    int innerBorder = 1;
    int closeEffect = closing::kNone;
    int blurBehind = 0;
    int reservedSetting = 1;
    HCURSOR windowCursor = nullptr;
    RECT sliceRect{};
    std::vector<Accelerator> accelerators;
    std::vector<ElementHandle> captionButtons;
    ElementHandle iconElement = nullptr;
    ElementHandle titleElement = nullptr;

protected:
    void forgetElement(ElementHandle element) override;
    void elementHidden(ElementHandle element) override;

private:
    // The window's own state, which only the host's code touches.
    WNDPROC oldWindowProc = nullptr;
    WindowProcThunk thunk;
    DibSurface fade;  // fadeDC, fadeBitmap, fadeBits
    int fadeAlpha = 0;
    int mouseTracked = 0;
    Ex_RepaintQueue repaintQueue;
    TTTOOLINFOW toolInfo{};

    // The message table and its handlers (WindowHostMessages.cpp).
    struct WindowMessage;
    struct MessageHandlers;
    static LRESULT CALLBACK windowProcEntry(void* host, UINT message, WPARAM wParam, LPARAM lParam);
    void createBuffers();
    void createTooltip();
    // Whether the pointer is on `element` now (the topmost element there).
    bool underPointer(ElementHandle element) const;
    void setTooltipFont();
    void destroyTooltip();
    void createCaption();
    void playOpeningEffect(int effect, int durationMs);
    void playCloseEffect();
    // The region a plain window's skin gives it (nullptr: none, frameless).
    HRGN plainWindowRegion() const;
    void renderSkinBackground();
    void paintSkinBackground();
    // What a rendered background depends on: two equal keys render the same
    // pixels. The image is watched, not held: keeping a background keeps no
    // image alive, and one rendered from an image since disposed matches
    // nothing, even should another image be given its address.
    struct BackgroundKey {
        GpImage* image = nullptr;
        std::weak_ptr<GpImage> imageAlive;
        int colour = -1;
        // The background is made of screen pixels at a scale: both decide.
        int dpi = DisplayScale::kLayoutDpi;
        SIZE size{};
        int frameStyle = 0;
        int imageLayout = 0;
        int innerBorder = 0;
        int opacity = 0;
        bool layered = false;
        bool dropShadow = false;
        int shadowColour = -1;
        RECT sliceRect{};
        int contrast = 0;  // contrastGeneration() it was drawn under
        bool sameAs(const BackgroundKey& other) const;
    };
    struct KeptBackground {
        BackgroundKey key;
        DibSurface pixels;
    };
    BackgroundKey backgroundKey() const;
    // Puts the kept background of `key` in place; false when none is kept.
    bool showKeptBackground(const BackgroundKey& key);
    // Moves the background shown until now to the front of the kept ones.
    void keepShownBackground();
    // A fresh surface to render into: the oldest kept one when there are
    // more than may be kept, else a new one.
    DibSurface surfaceToRender();
    void forgetBackgrounds();
    // What the frame gives the window besides its pixels: the clip of the
    // elements, and a plain window's region.
    void applyFrameShape();
    // The steps of renderSkinBackground (WindowHostSkin.cpp): the body inside
    // a frame (colour and image as the layout places it), the body of a
    // frameless window, and the frame with its shadow or window region.
    void paintFramedBody(GpGraphics* g, const ScaledBitmap& image, COLORREF colour);
    void drawLaidOutImage(GpGraphics* g, const ScaledBitmap& image, COLORREF colour);
    void paintFramelessBody(GpGraphics* g, const ScaledBitmap& image, COLORREF colour);
    void paintFrame(GpGraphics* g);
    // DWM blur behind the rounded rectangle; only layered, framed windows
    // on a system that composes. No arguments: the host's usual rectangle.
    void enableBlur(const RECT& rect, int corner);
    void enableBlur();
    static void CALLBACK crossFadeTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
    void onActivate(WPARAM wParam, LPARAM lParam);
    void onMouseLeave(WPARAM wParam, LPARAM lParam);
    void fillMinMaxInfo(MINMAXINFO& info) const;
    void repaintMoved(ElementHandle element);
    // What outside records of message 0x2812 may deliver to this window.
    OutsideEventCheck outsideEventCheck() const;
    // The steps of onMouse (WindowHostInput.cpp). A press or a move in a
    // resize zone of a resizable window is the window's own (true).
    bool resizeFromBorder(UINT message, WPARAM wParam, int x, int y);
    void routeWhilePressed(UINT message, WPARAM wParam, LPARAM lParam);
    void releasedElsewhere(ElementHandle pressed, int pressedKind, ElementHandle under, WPARAM wParam, LPARAM lParam);
    void routeWhileFree(UINT message, WPARAM wParam, LPARAM lParam);
    // A left press on `target` (nullptr: the background); the element that
    // then takes the raw message, or nullptr when none is left to.
    ElementHandle pressElement(ElementHandle target, WPARAM wParam, LPARAM lParam);
    void focusPressed(ElementHandle target, int targetKind, WPARAM wParam, LPARAM lParam);
    void pressOnBackground(ElementHandle target, WPARAM wParam, int y);
    void tabToNext();
    void tabInReadingOrder(bool backwards);
    void collectTabStops(ElementHandle first, std::vector<ElementHandle>& stops) const;
    void pressEnter(ElementHandle focus);
    // Event 0x2804 and onElementClick for a click made with a key.
    void clickByKey(ElementHandle element);
    // The element's kind, 0 for none or one that is not live.
    int kindOf(ElementHandle element) const;
    // `kind` is read before the events that preceded the call, whose handlers
    // may have destroyed the element.
    void notify(const ElementCallback& callback, ElementHandle element, int kind, WPARAM wParam, LPARAM lParam);
    ElementRect wholeWindow() const;

    std::wstring tooltipText_;
    // The tooltip's font when the window's scale is not the system's.
    GdiObject<HFONT> tooltipFont_;
    // The host owns the caption buttons it creates; the tree only links them.
    std::vector<std::unique_ptr<Ex_Element>> ownedCaptionButtons_;
    // The caption's icon (a picture) and title (a label), when the flags ask.
    std::unique_ptr<Ex_Element> ownedIcon_;
    std::unique_ptr<Ex_Element> ownedTitle_;
    struct SavedFocus {
        ElementHandle element = nullptr;
        FocusCues cues = FocusCues::kHidden;
    };
    SavedFocus focusBeforeDisable_;
    bool keyboardNavigation_ = false;
    FocusCues focusCues_ = FocusCues::kHidden;
    int drawnContrast_ = 0;
    std::vector<ElementHandle> defaultButtons_;
    bool crossFadeRunning_ = false;
    bool fadeResumesPainting_ = false;
    // Rendering a skin is most of a skin switch (Wine's GDI+ stretches the
    // image under the rounded clip for tens of milliseconds), so each
    // background rendered is kept with its key: switching back to a skin
    // shown before copies it instead. `background` holds the one shown; a
    // few others wait, the most recently shown first.
    std::optional<BackgroundKey> shownBackground_;
    std::vector<KeptBackground> keptBackgrounds_;
    // An opening or close effect is playing: it pumps messages, and a close
    // that arrives meanwhile waits for it (closeDeferred_) instead of
    // starting a second effect or destroying the window under the first.
    bool effectRunning_ = false;
    bool closeDeferred_ = false;
    // Suspends painting and marks an effect as playing for its lifetime.
    class EffectScope {
    public:
        explicit EffectScope(Ex_Window& host);
        EffectScope(const EffectScope&) = delete;
        EffectScope& operator=(const EffectScope&) = delete;
        ~EffectScope();

    private:
        Ex_Window& host_;
        int outerSuspended_;
    };
};

}  // namespace ex
