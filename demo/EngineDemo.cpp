// engine-demo.exe: one skinned window titled "engine demo" that shows every
// control of the engine in its states, so that anyone can look at the engine
// without running the installer: the caption's icon, title (in a colour chosen
// against the skin) and buttons over skin image B, pictures (the logo at its
// natural size, an icon scaled down), flat
// and skin push buttons (normal, focused with the running glow, disabled),
// check boxes (checked, unchecked, disabled), group boxes, labels (plain, on a
// gradient with a border, glowing), link labels (fresh and visited), a scroll
// bar and a progress bar that fills and empties forever. Closing the window
// ends the program.
#include "resources/Artwork.h"
#include "resources/EngineArtwork.h"
#include "ui/core/ButtonBase.h"
#include "ui/core/Color.h"
#include "ui/core/Engine.h"
#include "ui/core/SkinButton.h"
#include "ui/text/EditMenu.h"
#include "ui/text/ProgressBar.h"
#include "ui/text/ScrollBar.h"
#include "ui/window/CheckBox.h"
#include "ui/window/LinkLabel.h"
#include "ui/window/Panel.h"
#include "ui/window/Picture.h"
#include "ui/window/WindowHost.h"

namespace {

constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kAnimationPeriodMs = 40;

// Every element lives as long as the program, in one never-moving object.
struct Demo {
    ex::Ex_Window host;
    ex::Element<ex::Ex_Picture> logo;
    ex::Element<ex::Ex_Picture> icon;
    ex::Element<ex::Ex_GroupBox> buttons;
    ex::Element<ex::Ex_FlatButton> flat;
    ex::Element<ex::Ex_FlatButton> flatDisabled;
    ex::Element<ex::Ex_SkinButton> skin;
    ex::Element<ex::Ex_SkinButton> skinDisabled;
    ex::Element<ex::Ex_GroupBox> options;
    ex::Element<ex::Ex_CheckBox> checked;
    ex::Element<ex::Ex_CheckBox> unchecked;
    ex::Element<ex::Ex_CheckBox> checkDisabled;
    ex::Element<ex::Ex_Label> plain;
    ex::Element<ex::Ex_Label> framed;
    ex::Element<ex::Ex_Label> glowing;
    ex::Element<ex::Ex_LinkLabel> link;
    ex::Element<ex::Ex_LinkLabel> visitedLink;
    ex::Element<ex::Ex_ScrollBar> scroll;
    ex::Element<ex::Ex_ProgressBar> bar;
    int value = 0;
    int step = 1;
};

void buildControls(Demo& demo, HWND window) {
    const auto logo = quillnest::resources::logo();
    demo.logo.createFromImage(window, 20, 40, 230, 60, logo, {.scaleMode = ex::scale::kNatural});
    const auto icon = quillnest::resources::completionIcon();
    demo.icon.createFromImage(window, 350, 40, 64, 64, icon);

    demo.buttons.create(window, 20, 112, 200, 96, "按钮");
    demo.flat.create(window, 32, 134, 84, 26, "确定(&O)");
    demo.flatDisabled.create(window, 124, 134, 84, 26, "不可用");
    demo.flatDisabled.disabled(1);
    demo.skin.create(window, 32, 170, 84, 26, "下一步(&N)");
    demo.skinDisabled.create(window, 124, 170, 84, 26, "不可用");
    demo.skinDisabled.disabled(1);

    demo.options.create(window, 230, 140, 200, 96, "选项", {.alignment = ex::groupalign::kCentre});
    demo.checked.create(window, 242, 158, 180, 24, "已选中(&A)");
    demo.checked.checked(1);
    demo.unchecked.create(window, 242, 182, 180, 24, "未选中");
    demo.checkDisabled.create(window, 242, 206, 180, 24, "不可用");
    demo.checkDisabled.checked(1);
    demo.checkDisabled.disabled(1);

    demo.plain.create(window, 20, 214, 200, 22, "普通标签");
    demo.framed.create(window, 20, 240, 200, 24, "渐变背景与边框",
                       {.gradientMode = 1,
                        .backgroundColour1 = ex::argbColor(RGB(255, 255, 255), 200),
                        .backgroundColour2 = ex::argbColor(RGB(190, 215, 240), 200),
                        .alignment = Gdiplus::StringAlignmentCenter,
                        .borderStyle = ex::argbColor(RGB(90, 130, 180), 220)});
    demo.glowing.create(window, 230, 240, 200, 24, "发光文字",
                        {.textColour = ex::argbColor(RGB(255, 255, 255), 250),
                         .fontSize = 14,
                         .fontStyle = Gdiplus::FontStyleBold,
                         .textEffect = ex::kTextEffectGlow,
                         .effectColour = ex::argbColor(RGB(0, 60, 140), 160)});

    demo.link.create(window, 20, 268, 100, 22, "访问网站");
    demo.visitedLink.create(window, 124, 268, 100, 22, "已访问的链接");
    // A click without a target opens nothing and only marks the link visited.
    demo.visitedLink.sendEvent(ex::event::kClicked, 0, 0);

    demo.scroll.create(window, 230, 272, 200, 14, {.maximum = 100});
    demo.bar.create(window, 20, 300, 410, 18, {.value = 0});
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ex::setEditMenuBuilder(&ex::buildEditMenu);
    ex::engineStartup(quillnest::resources::engineArtwork());
    HWND window = ex::createTopLevelWindow({.title = "engine demo",
                                            .width = 450,
                                            .height = 340,
                                            .style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX});
    if (!window)
        return 1;
    static Demo demo;
    // Icon, title, close, maximise and minimise.
    demo.host.attachWindow(window, {.skinImage = quillnest::resources::skinImageB(),
                                    .captionFlags = ex::caption::kIcon | ex::caption::kTitle | ex::caption::kClose |
                                                    ex::caption::kMaximize | ex::caption::kMinimize,
                                    .opacity = 255,
                                    .imageLayout = ex::layout::kStretched,
                                    .frameStyle = ex::frame::kRounded,
                                    .resizable = 0,
                                    .dragAnywhere = 1});
    // The caption's white title would vanish on this light skin.
    if (auto* title = dynamic_cast<ex::Ex_Label*>(demo.host.titleElement))
        title->autoContrast(1);
    buildControls(demo, window);
    demo.host.setFocusElement(&demo.skin, ex::FocusCues::kHidden);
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
    demo.host.setCloseEffect(ex::closing::kFadeOut);
    demo.host.showWindowAnimated(ex::opening::kFadeIn);
    ex::runWindowLoop(window);
    return 0;
}
