// Cost of showing a change: recomposing and presenting a whole layered
// 450 x 340 window holding 40 visible elements, and redrawing and presenting
// one 100 x 32 element of it (beginDraw, fill, endDraw, repaint queue).
//
// Presenting a layered window costs the same whatever changed, so each is
// measured against a floor taken in the same run: BM_PresentFloor hands the
// prepared back buffer to UpdateLayeredWindowIndirect whole, and
// BM_PresentDirtyFloor the same with the redrawn element's rectangle as the
// dirty rectangle, with no engine code in either. Report the ratios
// BM_ComposeFullWindow / BM_PresentFloor and BM_RedrawElement /
// BM_PresentDirtyFloor of the medians (scripts/bench.sh prints them).
#include "ui/core/Engine.h"
#include "ui/core/Paint.h"
#include "ui/window/WindowHost.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

class FilledClass : public ex::Ex_Element {
public:
    void fill(ARGB colour) {
        ex::PaintContext context;
        if (!ex::beginDraw(this, context, std::nullopt, ex::Commit::kClearAndShow))
            return;
        GdipGraphicsClear(context.graphics, colour);
        ex::endDraw(this, context);
    }
};
using FilledElement = ex::Element<FilledClass>;

// The installer's main window: layered, 450 x 340, 40 elements in a grid of
// 8 columns and 5 rows, the last one 100 x 32.
class Scene {
public:
    Scene() {
        window = ex::createTopLevelWindow({.x = 50, .y = 50, .width = 450, .height = 340});
        host.attachWindow(window, {.backgroundColour = RGB(240, 244, 248),
                                   .captionFlags = 0x14,
                                   .opacity = 255,
                                   .resizable = 0,
                                   .dragAnywhere = 0});
        ShowWindow(window, SW_SHOWNOACTIVATE);
        for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
            const float x = 10.0f + static_cast<float>(i % 8) * 54.0f;
            const float y = 20.0f + static_cast<float>(i / 8) * 62.0f;
            const bool last = i + 1 == static_cast<int>(elements.size());
            const ex::ElementRect rect = last ? redrawnRect() : ex::ElementRect{x, y, 50.0f, 58.0f};
            elements[i].create(window, rect, 2, {.visible = 1});
            elements[i].fill(0xFF000000u | static_cast<ARGB>(i * 0x050A0F));
        }
    }
    ~Scene() { DestroyWindow(window); }

    // The element BM_RedrawElement redraws: the last one, in the grid's last
    // cell, 100 x 32.
    static ex::ElementRect redrawnRect() { return {10.0f + 7 * 54.0f, 20.0f + 4 * 62.0f, 100.0f, 32.0f}; }

    HWND window = nullptr;
    ex::Ex_Window host;
    std::array<FilledElement, 40> elements;
};

void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

void BM_ComposeFullWindow(benchmark::State& state) {
    Scene scene;
    pump();
    const ex::ElementRect whole{0, 0, 450, 340};
    for (auto _ : state) {
        ex::composeArea(scene.window, whole, scene.host, scene.host.graphics(), ex::Presentation::kPresent);
    }
}
BENCHMARK(BM_ComposeFullWindow)->Unit(benchmark::kMillisecond);

void BM_RedrawElement(benchmark::State& state) {
    Scene scene;
    pump();
    FilledElement& element = scene.elements.back();
    ARGB colour = 0xFF336699;
    for (auto _ : state) {
        colour ^= 0x00FFFFFF;
        element.fill(colour);
    }
}
BENCHMARK(BM_RedrawElement)->Unit(benchmark::kMillisecond);

// The two halves of BM_ComposeFullWindow, to tell the engine's share from the
// platform's: composing into the back buffer, and UpdateLayeredWindow alone.
void BM_ComposeWithoutPresent(benchmark::State& state) {
    Scene scene;
    pump();
    const ex::ElementRect whole{0, 0, 450, 340};
    for (auto _ : state)
        ex::composeArea(scene.window, whole, scene.host, scene.host.graphics(), ex::Presentation::kBufferOnly);
}
BENCHMARK(BM_ComposeWithoutPresent)->Unit(benchmark::kMillisecond);

// What the system does with a prepared buffer, without the engine: the whole
// window, or only the rectangle the redraw benchmark changes.
void presentFloor(benchmark::State& state, const RECT* dirty) {
    Scene scene;
    pump();
    SIZE size = scene.host.size;
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info{sizeof(info), nullptr, nullptr, &size,     scene.host.memDC(),
                                 &origin,      0,       &blend,  ULW_ALPHA, dirty};
    GdiFlush();
    for (auto _ : state)
        UpdateLayeredWindowIndirect(scene.window, &info);
}

void BM_PresentFloor(benchmark::State& state) {
    presentFloor(state, nullptr);
}
BENCHMARK(BM_PresentFloor)->Unit(benchmark::kMillisecond);

void BM_PresentDirtyFloor(benchmark::State& state) {
    const ex::ElementRect r = Scene::redrawnRect();
    const RECT dirty{static_cast<LONG>(r.x), static_cast<LONG>(r.y), static_cast<LONG>(r.x + r.width),
                     static_cast<LONG>(r.y + r.height)};
    presentFloor(state, &dirty);
}
BENCHMARK(BM_PresentDirtyFloor)->Unit(benchmark::kMillisecond);

void BM_PresentLayeredWindow(benchmark::State& state) {
    Scene scene;
    pump();
    for (auto _ : state)
        scene.host.presentRect();
}
BENCHMARK(BM_PresentLayeredWindow)->Unit(benchmark::kMillisecond);

}  // namespace
