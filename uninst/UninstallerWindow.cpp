#include "uninst/UninstallerWindow.h"

#include "resources/Artwork.h"
#include "ui/core/Color.h"
#include "ui/core/Engine.h"
#include "ui/core/Image.h"
#include "uninst/Messages.h"

namespace quillnest::uninst {
namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 340;
// Close and minimise buttons, as on the installer's wizard.
constexpr int kCaptionFlags = ex::caption::kClose | ex::caption::kMinimize;
constexpr int kOpeningEffect = ex::opening::kFadeIn;
constexpr int kCloseEffect = ex::closing::kFadeOut;

const RectF kLogo{20, 20, 230, 60};
constexpr int kMargin = 30;
constexpr int kTextWidth = kWidth - 2 * kMargin;
constexpr int kHeadingY = 96;
constexpr int kBodyY = 134;
constexpr int kItemY = 226;
constexpr int kBarY = 250;

constexpr COLORREF kInk = RGB(44, 56, 72);
constexpr COLORREF kSlate = RGB(70, 90, 112);
constexpr char kFontName[] = "微软雅黑";

}  // namespace

bool UninstallerWindow::create() {
    window_ = ex::createTopLevelWindow(
        {.title = kWindowTitle, .width = kWidth, .height = kHeight, .style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX});
    if (!window_)
        return false;
    logo_ = ex::ScaledImage(resources::logo());
    // The logo is part of the background, drawn once per skin render, in the
    // version made for the window's scale.
    host_.callbacks.onPaintBackground = [this](HWND, GpGraphics* graphics, int, int) {
        if (const ex::ScaledBitmap logo = logo_.at(host_.scale.factor()))
            ex::drawImagePart(graphics, logo, kLogo);
    };
    host_.callbacks.onMessage = [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return onMessage(window, message, wParam, lParam);
    };
    host_.attachWindow(window_, {.skinImage = resources::skinImageB(),
                                 .captionFlags = kCaptionFlags,
                                 .opacity = 255,
                                 .imageLayout = ex::layout::kStretched,
                                 .frameStyle = ex::frame::kRounded,
                                 .resizable = 0,
                                 .dragAnywhere = 1,
                                 .innerBorder = 1,
                                 .blur = 1});
    host_.setCloseEffect(kCloseEffect);

    // Wrapped, though it is one line: an unwrapped label measures its line in a
    // box one font height tall, which Wine's GDI+ finds too short for a 20-pixel
    // face and answers with height 0, so only the top half would be drawn.
    heading_.create(
        window_, kMargin, kHeadingY, kTextWidth, 30, "",
        {.textColour = ex::argbColor(kInk), .wordWrap = 1, .fontName = kFontName, .fontSize = 20, .fontStyle = 1});
    body_.create(window_, kMargin, kBodyY, kTextWidth, 88, "",
                 {.textColour = ex::argbColor(kSlate), .wordWrap = 1, .fontName = kFontName, .fontSize = 13});
    item_.create(window_, kMargin, kItemY, kTextWidth, 20, "",
                 {.textColour = ex::argbColor(kSlate, 200), .fontName = kFontName, .fontSize = 12});
    bar_.create(window_, kMargin, kBarY, kTextWidth, 16, {.value = 0, .visible = 0});
    return true;
}

void UninstallerWindow::show() {
    if (alive())
        host_.showWindowAnimated(kOpeningEffect);
}

void UninstallerWindow::setTexts(const std::string& heading, const std::string& body) {
    heading_.text(heading);
    body_.text(body);
}

void UninstallerWindow::showIntro(const std::wstring& folder) {
    setTexts(kIntroHeading, introText(folder));
    item_.text("");
    bar_.visible(0);
}

void UninstallerWindow::showRefusal() {
    setTexts(kRefusedHeading, kRefusedText);
    item_.text("");
    bar_.visible(0);
}

void UninstallerWindow::showRemoving() {
    setTexts(kRemovingHeading, kRemovingBody);
    item_.text("");
    bar_.valueOf(0);
    bar_.visible(1);
}

void UninstallerWindow::showProgress(int done, int total, const std::string& item) {
    if (!item.empty())
        item_.text(item);
    bar_.valueOf(total > 0 ? done * bar_.maximum / total : bar_.maximum);
}

void UninstallerWindow::showFinished(bool complete) {
    setTexts(complete ? kFinishedHeading : kUnfinishedHeading, "");
    item_.text("");
    bar_.valueOf(bar_.maximum);
}

void UninstallerWindow::close() {
    busy_ = false;
    if (alive())
        SendMessageW(window_, WM_CLOSE, 0, 0);
    window_ = nullptr;
}

LRESULT UninstallerWindow::onMessage(HWND, UINT message, WPARAM, LPARAM) {
    // The close button, Alt+F4 and the system menu all arrive as WM_CLOSE.
    if (message == WM_CLOSE && busy_)
        return 0;
    return -1;
}

}  // namespace quillnest::uninst
