// The floor of a skinned installer's start-up: what every program that shows
// a 450 x 340 skin on a layered window must do before the user sees it. It
// starts GDI+, decodes skin A from the bytes the installer carries, draws it
// into a 32-bit DIB, presents that once with UpdateLayeredWindow and shows the
// window; nothing else. scripts/bench.sh times it, and reads its peak memory,
// the way it does the installer's.
#include "base/UniqueHandle.h"
#include "bench/floor/FloorWindow.h"
#include "resources/Artwork.h"
#include "ui/core/Image.h"

namespace {

using qn::bench::kWindowHeight;
using qn::bench::kWindowWidth;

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

// A top-down 32-bit DIB selected into a memory DC, the window's size.
struct Canvas {
    ex::MemoryDC dc{CreateCompatibleDC(nullptr)};
    ex::GdiObject<HBITMAP> bitmap;
    HGDIOBJ previous = nullptr;

    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                          .biWidth = kWindowWidth,
                          .biHeight = -kWindowHeight,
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

void drawSkin(const Canvas& canvas, const ex::KeptImage& skin) {
    GpGraphics* raw = nullptr;
    GdipCreateFromHDC(canvas.dc.get(), &raw);
    const ex::GraphicsPtr graphics(raw);
    GdipDrawImageRectI(graphics.get(), skin.get(), 0, 0, kWindowWidth, kWindowHeight);
}

void present(HWND window, const Canvas& canvas) {
    POINT position{qn::bench::kWindowX, qn::bench::kWindowY};
    SIZE size{kWindowWidth, kWindowHeight};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window, nullptr, &position, &size, canvas.dc.get(), &origin, 0, &blend, ULW_ALPHA);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const GdiplusSession gdiplus;
    HWND window = qn::bench::createFloorWindow(instance, L"skinned window", WS_EX_LAYERED);
    if (!window)
        return 0;
    {
        const ex::KeptImage skin(quillnest::resources::skinImageA());
        const Canvas canvas;
        drawSkin(canvas, skin);
        present(window, canvas);
    }
    ShowWindow(window, SW_SHOWNORMAL);
    return qn::bench::runMessageLoop();
}
