// The floor of a skinned installer's start-up: what every program that shows
// a 450 x 340 skin on a layered window must do before the user sees it. It
// starts GDI+, decodes skin A from the bytes the installer carries, draws it
// into a 32-bit DIB, presents that once with UpdateLayeredWindow and shows the
// window; nothing else. scripts/bench.sh times it, and reads its peak memory,
// the way it does the installer's.
#include "bench/floor/FloorCanvas.h"
#include "bench/floor/FloorWindow.h"
#include "resources/Artwork.h"
#include "ui/core/Image.h"

namespace {

using qn::bench::Canvas;
using qn::bench::kWindowHeight;
using qn::bench::kWindowWidth;

void drawSkin(const Canvas& canvas, const ex::KeptImage& skin) {
    GpGraphics* raw = nullptr;
    GdipCreateFromHDC(canvas.dc.get(), &raw);
    const ex::GraphicsPtr graphics(raw);
    GdipDrawImageRectI(graphics.get(), skin.get(), 0, 0, kWindowWidth, kWindowHeight);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const qn::bench::GdiplusSession gdiplus;
    HWND window = qn::bench::createFloorWindow(instance, L"skinned window", WS_EX_LAYERED);
    if (!window)
        return 0;
    {
        const ex::KeptImage skin(quillnest::resources::skinImageA());
        const Canvas canvas(kWindowWidth, kWindowHeight);
        drawSkin(canvas, skin);
        qn::bench::present(window, canvas, {qn::bench::kWindowX, qn::bench::kWindowY});
    }
    ShowWindow(window, SW_SHOWNORMAL);
    return qn::bench::runMessageLoop();
}
