// The user agreement in a second skinned window exactly over the wizard.
// While it is open its own window loop drops the wizard's input; closing it
// returns to the agreement page as it was (reading does not tick the box).
#include "app/Installer.h"
#include "app/Skins.h"
#include "app/Wizard.h"
#include "app/WizardHandlers.h"
#include "resources/Artwork.h"
#include "ui/core/Accessible.h"
#include "ui/core/Engine.h"
#include "ui/core/EngineMessageHook.h"
#include "ui/core/ModalOwner.h"

namespace quillnest {
namespace {

constexpr char kViewerTitle[] = "用户协议";
constexpr int kCaptionClose = ex::caption::kClose;
constexpr int kVerticalBar = 2;

}  // namespace

void showAgreement() {
    // Opening the viewer pumps messages (its opening effect, then its own
    // loop): a second click on the link arriving meanwhile must not open a
    // second viewer whose loop would outlive the first one.
    static bool open = false;
    if (open)
        return;
    open = true;
    RECT wizardRect{};
    GetWindowRect(mainWindow, &wizardRect);
    // A fresh window at every opening, in the same element variables, so the
    // text starts from its beginning.
    AgreementViewer& viewer = agreementViewer;
    // At the wizard's own scale, as it is its owner.
    viewer.window = ex::createTopLevelWindow({.owner = mainWindow,
                                              .title = kViewerTitle,
                                              .pixelPosition = POINT{wizardRect.left, wizardRect.top},
                                              .width = 450,
                                              .height = 340});
    // Skin B of its own, not the wizard's current skin: B's top left is plain
    // paper, drawn for the small logo, where the first page's skin A has its
    // large lettering and seal.
    viewer.host.attachWindow(viewer.window, {.captionFlags = kCaptionClose,
                                             .imageLayout = ex::layout::kStretched,
                                             .frameStyle = ex::frame::kRounded,
                                             .resizable = 0,
                                             .dragAnywhere = 0,
                                             .innerBorder = 1,
                                             .blur = 1,
                                             .skin = &skinB()});
    // The 230 x 60 logo drawn into the smaller rectangle.
    viewer.logo.createFromImage(viewer.window, 15, 20, 153, 40, resources::logo(), {.visible = 1});
    viewer.panel.create(viewer.window, 15, 70, 420, 250, "",
                        {.fillColour = 0xFEFFFFFF, .frameColour = 0x96C0C0C0, .rounded = ex::frame::kRounded});
    // Read-only: the agreement is read, selected and copied, never
    // rewritten, and a reader announces it as text that cannot be edited.
    viewer.box.create(viewer.window, 25, 80, 400, 230,
                      {.text = std::string(resources::agreementText()),
                       .textColour = 0xFE808080,
                       .backColour = 0x00FFFFFF,
                       .fontName = "微软雅黑",
                       .fontSize = 12,
                       .fontStyle = 1,
                       .multiLine = 1,
                       .inputType = ex::textinput::kReadOnly,
                       .scrollBars = kVerticalBar,
                       .borderColour = 0x00000000});
    // To a screen reader the viewer is a dialog over the wizard, its
    // pictures and the agreement named as what they are. The logo does
    // nothing: it is no stop of Tab.
    viewer.host.accessibleRole = ROLE_SYSTEM_DIALOG;
    viewer.logo.focusable(0);
    viewer.logo.setAccessibleName(kLogoName);
    viewer.box.setAccessibleName(L"用户协议");
    // The wizard takes no input while the viewer is open, and gets the
    // activation back as the viewer goes. Esc closes the viewer.
    ex::ModalOwner wizardLock(mainWindow);
    viewer.host.callbacks.onMessage = [&wizardLock](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        wizardLock.onModalMessage(message, wParam);
        return ex::engineMessageHook(window, message, wParam, lParam);
    };
    viewer.host.showWindowAnimated(ex::opening::kGrow);
    viewer.host.setCloseEffect(ex::closing::kZoomOut);
    wizardLock.opened(viewer.window);
    // The text has the focus, so the arrow keys scroll it at once; given once
    // the viewer is shown and active, so that a reader hears it there.
    viewer.host.setFocusElement(viewer.box.handle(), ex::FocusCues::kHidden);
    ex::runWindowLoop(viewer.window);
    wizardLock.release();
    viewer.host.callbacks.onMessage = nullptr;
    viewer.window = nullptr;
    open = false;
}

}  // namespace quillnest
