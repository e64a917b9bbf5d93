// engine-demo.exe: one skinned window titled "engine demo" with skin image A,
// close, maximise and minimise buttons and a progress bar that fills and
// empties forever, so that anyone can look at the engine without running the
// installer. Closing the window ends the program.
#include "resources/EngineArtwork.h"
#include "ui/core/Engine.h"
#include "ui/text/ProgressBar.h"
#include "ui/window/WindowHost.h"

namespace {

constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kAnimationPeriodMs = 40;

struct Demo {
    ex::Ex_Window host;
    ex::Ex_ProgressBar bar;
    int value = 0;
    int step = 1;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ex::engineStartup(quillnest::resources::engineArtwork());
    HWND window = ex::createTopLevelWindow({.title = "engine demo",
                                            .width = 450,
                                            .height = 340,
                                            .style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX});
    if (!window)
        return 1;
    static Demo demo;
    const auto skin = quillnest::resources::skinImageA();
    demo.host.attachWindow(window, {.skinImage = {skin.data(), skin.size()},
                                    .captionFlags = 0x1C,
                                    .opacity = 255,
                                    .imageLayout = 1,
                                    .frameStyle = 7,
                                    .resizable = 0,
                                    .dragAnywhere = 1});
    demo.bar.create(window, 40, 250, 370, 18, {.value = 0});
    // A message callback rather than a second subclass: the host is the
    // window procedure, and WM_DESTROY must end the program.
    demo.host.callbacks.onMessage = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_TIMER && wParam == kAnimationTimer) {
            demo.value += demo.step;
            if (demo.value >= 100 || demo.value <= 0)
                demo.step = -demo.step;
            demo.bar.valueOf(demo.value);
            return 0;
        }
        if (message == WM_DESTROY) {
            KillTimer(hwnd, kAnimationTimer);
            PostQuitMessage(0);
        }
        return -1;
    };
    SetTimer(window, kAnimationTimer, kAnimationPeriodMs, nullptr);
    demo.host.setCloseEffect(1);
    demo.host.showWindowAnimated(1);
    ex::runWindowLoop(window);
    return 0;
}
