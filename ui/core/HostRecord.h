// The part of a window host that element, painting and input code reads and
// writes: the window, its buffers, the top-level element list and the pointer
// state (focus, hover, press, caret owner).
//
// The full host, Ex_Window, lives in ui/window and derives from this record, so
// the element model and the painter in ui/core never depend on ui/window. An
// element finds its host through the window property "Ex_Wnd_Control", which
// holds a pointer to this record.
//
// Coordinates are window-client layout pixels (96 dpi, ui/core/DisplayScale.h);
// `size` is the whole window, which has no non-client area once a host is
// attached, and `pixelSize` the same in screen pixels: the size of the
// buffers.
#pragma once

#include "ui/core/DisplayScale.h"
#include "ui/core/EngineField.h"
#include "ui/core/GdiplusHandles.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace ex {

class Ex_Element;
using ElementHandle = Ex_Element*;

// The accessible objects a host has handed out (ui/core/Accessible.cpp).
class AccessibleObjects;
struct AccessibleObjectsDeleter {
    void operator()(AccessibleObjects* objects) const;
};

// The settings of a window's skin that controls paint with: a button or a
// box without a rounding of its own follows the frame style, and text picks
// black or white against the background. The host that draws the skin owns
// them; the image stays the host's.
struct HostSkin {
    int frameStyle = 0;
    int backgroundColour = -1;  // Windows RGB; -1 when absent
    GpImage* backgroundImage = nullptr;
};

// The region a host limits all element drawing to, with the whole-pixel
// rectangles it lets through worked out once, as it is set: asking Wine's
// GDI+ for them at every composition made composing one element's area of a
// rounded window take 0.15 ms instead of 3 microseconds.
class ClipRegion {
public:
    ClipRegion() = default;
    ClipRegion& operator=(RegionPtr region) {
        reset(region.release());
        return *this;
    }
    // Takes `region` (none: no clip).
    void reset(GpRegion* region = nullptr);

    GpRegion* get() const { return region_.get(); }
    explicit operator bool() const { return region_ != nullptr; }
    friend bool operator==(const ClipRegion& clip, std::nullptr_t) { return !clip; }
    // The region's pixels as rectangles, device pixels.
    const std::vector<RECT>& pixels() const { return pixels_; }

private:
    RegionPtr region_;
    std::vector<RECT> pixels_;
};

class Ex_HostRecord {
public:
    Ex_HostRecord() = default;
    Ex_HostRecord(const Ex_HostRecord&) = delete;
    Ex_HostRecord& operator=(const Ex_HostRecord&) = delete;
    virtual ~Ex_HostRecord();

    HWND window = nullptr;
    ElementHandle focusElement = nullptr;
    ElementHandle hotElement = nullptr;
    ElementHandle pressedElement = nullptr;
    int buttonHeld = 0;
    int paintSuspended = 0;
    WindowDC windowDC;
    DibSurface backBuffer;  // memDC, memBitmap, memBits and the back-buffer graphics
    DibSurface background;  // bgDC, bgBitmap, bgBits: the skin without elements
    EngineField<ElementHandle> firstElement;
    EngineField<ElementHandle> lastElement;
    int opacity = -1;  // -1: plain window presented with BitBlt; otherwise layered
    SIZE size{};       // layout pixels
    // The window's one scale: what its element surfaces, buffers and the
    // pointer positions it hands on are mapped with.
    DisplayScale scale;
    SIZE pixelSize{};
    ClipRegion clipRegion;  // optional; limits all element drawing, screen pixels
    // A present was skipped while the (layered) window was hidden: the window
    // does not show the buffer yet. Whoever gives the window a picture of its
    // own clears it.
    bool presentPending = false;
    ElementHandle caretOwner = nullptr;
    // Whether the thread's system caret is shown in this window now (a text
    // box that has the focus shows it, for screen readers): what the caret
    // object reports.
    bool systemCaretShown = false;

    HDC memDC() const { return backBuffer.dc(); }
    void* memBits() const { return backBuffer.bits(); }
    GpGraphics* graphics() const { return backBuffer.graphics(); }
    HDC bgDC() const { return background.dc(); }
    bool layered() const { return opacity != -1; }

    // Shows `text` as the element's tool tip; no value means the element's own
    // text, an empty text removes the tip.
    virtual void updateTooltip(ElementHandle element, std::optional<std::string> text);

    // Clicks `element` as a finished mouse click on it does: its class and
    // the application's click handler, once. False when it does not take
    // input (takesInput).
    virtual bool clickElement(ElementHandle element);

    // Whether `element` can hold the focus and answer keys and clicks now:
    // live, shown together with every element it sits in, enabled, in an
    // enabled window.
    bool takesInput(ElementHandle element) const;
    // Whether the focus rules let `element` take the focus now: it takes
    // input, is focusable and is no caption button.
    bool acceptsFocus(ElementHandle element) const;

    // The skin this host draws, or none for a record that draws no skin.
    virtual std::optional<HostSkin> skin() const { return std::nullopt; }

    // The role the client area has for a screen reader; 0 takes it from the
    // window's kind (dialog for a message box, menu for a popup menu).
    long accessibleRole = 0;
    // The client area's name for a screen reader; empty: the window's title.
    std::wstring accessibleName;
    // The button Enter presses when the focus is on none of its own, which a
    // screen reader reports as the default; none for a record without one.
    virtual ElementHandle defaultButton() const { return nullptr; }
    // The objects handed out to screen readers for this host's client area
    // and elements: one per element while it lives (ui/core/Accessible.h).
    AccessibleObjects& accessibleObjects();

    // Whether `element` is an element created in this host's window and not
    // destroyed since. Never dereferences `element`, so any value that came
    // from a message, a timer id or a window property can be checked.
    bool isLive(ElementHandle element) const { return element && live_.contains(element); }

protected:
    // What only the element model tells its host.
    friend class Ex_Element;
    // Called by Ex_Element::create once the element is linked into this host;
    // gives it its serial.
    void adopt(ElementHandle element);
    // Called by Ex_Element::destroy: every reference the host keeps to the
    // element goes here, in one place.
    virtual void forgetElement(ElementHandle element);
    // Called by Ex_Element::visible when `element` stops being shown. A
    // focus on it or inside it cannot stay: a hidden control would go on
    // answering Enter and running its focus animation. The base drops it.
    virtual void elementHidden(ElementHandle element);
    // Lets go of the top-level list without touching its elements: for a
    // host whose window is gone, once it destroyed every element it could.
    void dropElementList() { firstElement = lastElement = nullptr; }
    // Disconnects every accessible object handed out, the client area's too:
    // for a host whose window goes. A reader still holding one gets
    // CO_E_OBJNOTCONNECTED from then on.
    void disconnectAccessibleObjects();

private:
    std::unordered_set<ElementHandle> live_;
    std::unique_ptr<AccessibleObjects, AccessibleObjectsDeleter> accessibleObjects_;
    int lastSerial_ = 0;
};

// The host bound to `window`, or nullptr.
Ex_HostRecord* hostOf(HWND window);

// Whether `element` is a live element of the host bound to `window`. Check
// every element handle that arrives from outside the calling code (message
// parameters, timer ids, window properties) with this before using it.
bool isLiveElement(HWND window, ElementHandle element);

}  // namespace ex
