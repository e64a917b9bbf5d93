// Cost of showing a change: recomposing and presenting a whole layered
// 450 x 340 window holding 40 visible elements, and redrawing and presenting
// one 100 x 32 element of it (beginDraw, fill, endDraw, repaint queue).
#include "ui/core/Engine.h"
#include "ui/core/Paint.h"
#include "ui/window/WindowHost.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

class FilledElement : public ex::Ex_Element {
public:
    void fill(ARGB colour) {
        ex::PaintContext context;
        if (!ex::beginDraw(this, context, std::nullopt, 1))
            return;
        GdipGraphicsClear(context.graphics, colour);
        ex::endDraw(this, context);
    }
};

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
            elements[i].create(window, {x, y, last ? 100.0f : 50.0f, last ? 32.0f : 58.0f}, 2, {.visible = 1});
            elements[i].fill(0xFF000000u | static_cast<ARGB>(i * 0x050A0F));
        }
    }
    ~Scene() { DestroyWindow(window); }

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
        ex::composeArea(scene.window, whole, scene.host, scene.host.graphics(), true);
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
        ex::composeArea(scene.window, whole, scene.host, scene.host.graphics(), false);
}
BENCHMARK(BM_ComposeWithoutPresent)->Unit(benchmark::kMillisecond);

void BM_PresentLayeredWindow(benchmark::State& state) {
    Scene scene;
    pump();
    for (auto _ : state)
        scene.host.presentRect();
}
BENCHMARK(BM_PresentLayeredWindow)->Unit(benchmark::kMillisecond);

}  // namespace
