#include "ui/core/DisplayScale.h"

#include "ui/core/Element.h"
#include "ui/core/GdiHandles.h"
#include "ui/core/GdiplusHandles.h"

#include <algorithm>
#include <cmath>

namespace ex {
namespace {

// Float noise must not make a whole number of pixels one more.
constexpr double kSlack = 1e-4;

double scaled(double layout, int dpi) {
    return layout * dpi / DisplayScale::kLayoutDpi;
}

LONG roundHalfUp(double value) {
    return static_cast<LONG>(std::floor(value + 0.5));
}

LONG outwardLeft(double value) {
    return static_cast<LONG>(std::floor(value + kSlack));
}

LONG outwardRight(double value) {
    return static_cast<LONG>(std::ceil(value - kSlack));
}

// The functions newer systems have, looked up once: a static import of any of
// them would keep the program from starting on Windows 7.
template <typename Function>
Function lookUp(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
// shcore's GetDpiForMonitor with MDT_EFFECTIVE_DPI (0).
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;

struct DpiFunctions {
    GetDpiForWindowFn forWindow = nullptr;
    GetDpiForSystemFn forSystem = nullptr;
    GetDpiForMonitorFn forMonitor = nullptr;
};

const DpiFunctions& dpiFunctions() {
    static const DpiFunctions functions = [] {
        DpiFunctions out;
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        out.forWindow = lookUp<GetDpiForWindowFn>(user32, "GetDpiForWindow");
        out.forSystem = lookUp<GetDpiForSystemFn>(user32, "GetDpiForSystem");
        if (!out.forWindow) {
            // Windows 8.1: per monitor through shcore, which, like every DLL
            // the engine loads itself, comes from the system folder only.
            // Never freed: the pointer is kept for the process.
            const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            out.forMonitor = lookUp<GetDpiForMonitorFn>(shcore, "GetDpiForMonitor");
        }
        return out;
    }();
    return functions;
}

int screenDpi(HWND window) {
    const WindowDC dc(window);
    return dc ? GetDeviceCaps(dc.get(), LOGPIXELSY) : DisplayScale::kLayoutDpi;
}

}  // namespace

int DisplayScale::toPixels(int layout) const {
    return isIdentity() ? layout : static_cast<int>(roundHalfUp(scaled(layout, dpi_)));
}

int DisplayScale::lengthToPixels(float layout) const {
    return static_cast<int>(roundHalfUp(scaled(layout, dpi_)));
}

int DisplayScale::surfacePixels(float layout) const {
    // As the surface has always been made: the width truncated.
    if (isIdentity())
        return static_cast<int>(layout);
    return static_cast<int>(outwardRight(scaled(layout, dpi_)));
}

SIZE DisplayScale::toPixels(SIZE layout) const {
    return {toPixels(static_cast<int>(layout.cx)), toPixels(static_cast<int>(layout.cy))};
}

ElementRect DisplayScale::placement(const ElementRect& layout, int pixelWidth, int pixelHeight) const {
    if (isIdentity())
        return layout;
    return {static_cast<float>(roundHalfUp(scaled(layout.x, dpi_))),
            static_cast<float>(roundHalfUp(scaled(layout.y, dpi_))), static_cast<float>(pixelWidth),
            static_cast<float>(pixelHeight)};
}

ElementRect DisplayScale::area(const ElementRect& layout) const {
    if (isIdentity())
        return layout;
    const RECT r = pixelRect(layout);
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
            static_cast<float>(r.bottom - r.top)};
}

RECT DisplayScale::pixelRect(const ElementRect& layout) const {
    const LONG left = outwardLeft(scaled(layout.x, dpi_));
    const LONG top = outwardLeft(scaled(layout.y, dpi_));
    const LONG right = outwardRight(scaled(static_cast<double>(layout.x) + layout.width, dpi_));
    const LONG bottom = outwardRight(scaled(static_cast<double>(layout.y) + layout.height, dpi_));
    return {left, top, std::max(right, left), std::max(bottom, top)};
}

int DisplayScale::toLayout(int pixels) const {
    if (isIdentity())
        return pixels;
    return static_cast<int>(std::floor(static_cast<double>(pixels) * kLayoutDpi / dpi_ + kSlack));
}

SIZE DisplayScale::toLayout(SIZE pixels) const {
    if (isIdentity())
        return pixels;
    return {roundHalfUp(static_cast<double>(pixels.cx) * kLayoutDpi / dpi_),
            roundHalfUp(static_cast<double>(pixels.cy) * kLayoutDpi / dpi_)};
}

float graphicsScale(GpGraphics* graphics) {
    Gdiplus::GpMatrix* raw = nullptr;
    GdipCreateMatrix(&raw);
    const MatrixPtr matrix(raw);
    if (!graphics || !matrix || GdipGetWorldTransform(graphics, matrix.get()) != Gdiplus::Ok)
        return 1.0f;
    REAL elements[6] = {1, 0, 0, 1, 0, 0};
    GdipGetMatrixElements(matrix.get(), elements);
    return elements[0];
}

LayoutMetrics::LayoutMetrics(GpGraphics* graphics) : graphics_(graphics) {
    if (!graphics_ || graphicsScale(graphics_) == 1.0f)
        return;
    GdipCreateMatrix(&saved_);
    if (saved_ && GdipGetWorldTransform(graphics_, saved_) == Gdiplus::Ok) {
        GdipResetWorldTransform(graphics_);
    } else if (saved_) {
        GdipDeleteMatrix(saved_);
        saved_ = nullptr;
    }
}

LayoutMetrics::~LayoutMetrics() {
    if (!saved_)
        return;
    GdipSetWorldTransform(graphics_, saved_);
    GdipDeleteMatrix(saved_);
}

LayoutTransform::LayoutTransform(GpGraphics* graphics, const DisplayScale& scale) : graphics_(graphics) {
    if (graphics_ && !scale.isIdentity()) {
        GdipScaleWorldTransform(graphics_, scale.factor(), scale.factor(), Gdiplus::MatrixOrderPrepend);
        active_ = true;
    }
}

LayoutTransform::~LayoutTransform() {
    if (active_)
        GdipResetWorldTransform(graphics_);
}

int windowDpi(HWND window) {
    const DpiFunctions& functions = dpiFunctions();
    if (functions.forWindow && window) {
        if (const UINT dpi = functions.forWindow(window))
            return static_cast<int>(dpi);
    }
    if (functions.forMonitor && window) {
        UINT x = 0;
        UINT y = 0;
        if (SUCCEEDED(functions.forMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), kEffectiveDpi, &x, &y)))
            return static_cast<int>(y);
    }
    return screenDpi(window);
}

int systemDpi() {
    if (const DpiFunctions& functions = dpiFunctions(); functions.forSystem)
        return static_cast<int>(functions.forSystem());
    return screenDpi(nullptr);
}

}  // namespace ex
