// What the floors that draw share: GDI+ started for the process's life, the
// one 32-bit DIB they draw into, and its one present. Plain GDI and GDI+
// calls, the same as a program of their own would make, so sharing them
// changes nothing a floor measures.
#pragma once

#include "ui/core/GdiHandles.h"
#include "ui/core/Gdiplus.h"

namespace qn::bench {

class GdiplusSession {
public:
    GdiplusSession() {
        const Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token_ = 0;
};

// A top-down 32-bit DIB selected into a memory DC.
struct Canvas {
    ex::MemoryDC dc{CreateCompatibleDC(nullptr)};
    ex::GdiObject<HBITMAP> bitmap;
    HGDIOBJ previous = nullptr;
    int width = 0;
    int height = 0;

    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                          .biWidth = w,
                          .biHeight = -h,
                          .biPlanes = 1,
                          .biBitCount = 32,
                          .biCompression = BI_RGB};
        void* bits = nullptr;
        bitmap.reset(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        previous = SelectObject(dc.get(), bitmap.get());
    }
    ~Canvas() { SelectObject(dc.get(), previous); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

// Presents the whole canvas once on the layered window, its top-left corner at
// `position` on the screen.
inline void present(HWND window, const Canvas& canvas, POINT position) {
    SIZE size{canvas.width, canvas.height};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, nullptr, &position, &size, canvas.dc.get(), &origin, 0, &blend, ULW_ALPHA);
}

}  // namespace qn::bench
