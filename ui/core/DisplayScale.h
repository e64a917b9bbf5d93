// A window's display scale: the dpi of the screen it is on over the 96 dpi
// that every position and size of the engine's interface is given in.
//
// Two coordinate spaces meet here. Layout coordinates are what elements,
// hosts and programs speak: element rectangles, a host's `size`, the
// engine's private messages and the pointer positions handed to elements,
// all in pixels of a 96-dpi screen. Screen pixels are what Windows and the
// host's buffers speak: window rectangles, back buffer, background cache,
// element surfaces, mouse messages. The host owns one DisplayScale per window
// and maps between the two with it, at the places where pixels are made
// (surfaces, composition, presenting) and where Windows' positions come in
// (mouse messages): nothing else converts.
//
// At 96 dpi the scale is the identity and every mapping answers its argument
// unchanged, fractions included, so that nothing moves by a pixel there.
// Elsewhere positions land on whole pixels (rounded half up) and rectangles
// grow outwards to the pixels they touch.
#pragma once

#include "base/Win32.h"
#include "ui/core/Gdiplus.h"

namespace ex {

struct ElementRect;

class DisplayScale {
public:
    static constexpr int kLayoutDpi = USER_DEFAULT_SCREEN_DPI;

    constexpr DisplayScale() = default;
    // A dpi of 0 or less (a failed query) counts as 96.
    explicit constexpr DisplayScale(int dpi) : dpi_(dpi > 0 ? dpi : kLayoutDpi) {}

    constexpr int dpi() const { return dpi_; }
    constexpr float factor() const { return static_cast<float>(dpi_) / kLayoutDpi; }
    constexpr bool isIdentity() const { return dpi_ == kLayoutDpi; }
    friend constexpr bool operator==(DisplayScale a, DisplayScale b) { return a.dpi_ == b.dpi_; }

    // A layout coordinate as the screen pixel it starts (rounded half up).
    int toPixels(int layout) const;
    // A layout length as whole pixels (rounded half up): a window's width.
    int lengthToPixels(float layout) const;
    // The pixels a surface needs to hold everything drawn over `layout`
    // units: rounded up.
    int surfacePixels(float layout) const;
    SIZE toPixels(SIZE layout) const;
    // Where an element's surface of `pixelWidth` x `pixelHeight` goes: its
    // origin on whole pixels, its size the surface's own.
    ElementRect placement(const ElementRect& layout, int pixelWidth, int pixelHeight) const;
    // The pixels a layout area touches: edges rounded outwards. The identity
    // keeps fractions.
    ElementRect area(const ElementRect& layout) const;
    // The same as whole pixels (edges rounded outwards at every scale).
    RECT pixelRect(const ElementRect& layout) const;

    // A screen pixel's layout coordinate, rounded down: the pointer positions
    // elements are given.
    int toLayout(int pixels) const;
    // A window's pixel size in layout units (rounded): the host's `size`.
    SIZE toLayout(SIZE pixels) const;

private:
    int dpi_ = kLayoutDpi;
};

// The dpi Windows gives `window`: its own on Windows 10 1607 and later
// (GetDpiForWindow), its monitor's on 8.1 (GetDpiForMonitor), the system's
// before (the screen's LOGPIXELSY). Functions that older systems lack are
// looked up at run time, so that the program still starts on Windows 7.
int windowDpi(HWND window);
// The dpi of the system: what a window gets that has no owner to follow,
// until it knows its own screen (GetDpiForSystem, else LOGPIXELSY).
int systemDpi();

inline DisplayScale windowScale(HWND window) {
    return DisplayScale(windowDpi(window));
}

// How many pixels of its target one unit of `graphics` covers: the scale of
// its world transform (the engine only ever scales uniformly). 1 for a
// graphics without one.
float graphicsScale(GpGraphics* graphics);

// Measures with the metrics of 96 dpi on a graphics drawn at another scale,
// for as long as it lives: its world transform is taken off and put back.
// What a layout is made of (where a line sits in its box) is measured so, and
// the layout is then the same at every scale; what must hold the text as it
// is drawn is measured at the scale.
class LayoutMetrics {
public:
    explicit LayoutMetrics(GpGraphics* graphics);
    LayoutMetrics(const LayoutMetrics&) = delete;
    LayoutMetrics& operator=(const LayoutMetrics&) = delete;
    ~LayoutMetrics();

private:
    GpGraphics* graphics_;
    Gdiplus::GpMatrix* saved_ = nullptr;
};

// Draws and measures in layout units on a graphics of screen pixels for as
// long as it lives (a world transform of the scale, taken off again). At 96
// dpi it sets nothing.
class LayoutTransform {
public:
    LayoutTransform(GpGraphics* graphics, const DisplayScale& scale);
    LayoutTransform(const LayoutTransform&) = delete;
    LayoutTransform& operator=(const LayoutTransform&) = delete;
    ~LayoutTransform();

private:
    GpGraphics* graphics_;
    bool active_ = false;
};

}  // namespace ex
