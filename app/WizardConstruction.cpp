// The wizard as the user first sees it: four stacked pages of which the
// agreement page shows, the controls of every page with their rectangles,
// texts, colours and fonts, the click handlers, and the opening effect.
//
// Only the first page is built before the window shows; the three hidden
// pages follow as soon as the first frame is on the screen, before any input
// can reach the window, into the same element tree that building them first
// gives (tests/wizard_tree_test.cpp compares the two).
#include "app/FolderCheck.h"
#include "app/Installer.h"
#include "app/Skins.h"
#include "app/Wizard.h"
#include "app/WizardHandlers.h"
#include "base/Text.h"
#include "resources/Artwork.h"
#include "resources/InstalledItems.h"
#include "ui/core/Accessible.h"
#include "ui/core/EventCodes.h"

namespace quillnest {

Wizard wizard;
AgreementViewer agreementViewer;

namespace {

// Colours as final ARGB values.
// The options' captions and the notes reach 4.5:1 against the paper behind
// them (grey 0x808080 reached about 3.5:1, and the finish boxes' 0x808080 at
// alpha 200 about 2.5:1; the notes' blue at alpha 100 about 1.9:1).
constexpr ARGB kOptionTextColour = 0xFE666666;
constexpr ARGB kButtonTextColour = 0xC8808080;
constexpr ARGB kFinishBoxTextColour = kOptionTextColour;
constexpr ARGB kLinkColour = 0xFE287AC9;
constexpr ARGB kNoteColour = 0xFE0060C0;
constexpr ARGB kFooterColour = 0x96FFFFFF;
constexpr ARGB kFrameFill = 0x50FFFFFF;
constexpr ARGB kFrameBorder = 0x96C0C0C0;
constexpr ARGB kTransparentWhite = 0x00FFFFFF;

constexpr char kUiFont[] = "微软雅黑";
constexpr int kBold = 1;
constexpr int kFrameStyle = ex::frame::kRounded;
constexpr int kCaptionCloseAndMinimise = ex::caption::kClose | ex::caption::kMinimize;
constexpr int kImageStretched = ex::layout::kStretched;
constexpr int kOpeningGrow = ex::opening::kGrow;
constexpr int kCloseZoomOut = ex::closing::kZoomOut;

// The window host shows an element's own text as its tool-tip whenever the
// pointer enters it, so the hint goes there; a check box's caption and a
// label's shown text are fields of their own.
void setHint(ex::Ex_Element& element, const char* hint) {
    element.setToolTipText(hint);
}

void onClick(ex::Ex_Element& element, void (*handler)()) {
    element.setHandler(ex::event::kClicked, ClickHandler{handler});
}

// A check box of the option style: default family, 12 pixels, bold.
// Whether an option starts ticked.
enum class Tick { kClear, kTicked };

void createOption(ex::Ex_CheckBox& box,
                  ex::ElementHandle page,
                  int x,
                  int y,
                  int width,
                  int height,
                  const char* text,
                  ARGB colour,
                  Tick tick) {
    box.create(page, x, y, width, height, text, {.textColour = colour, .fontSize = 12, .fontStyle = kBold});
    if (tick == Tick::kTicked)
        box.checked(1);
}

void createButton(ex::Ex_SkinButton& button,
                  ex::ElementHandle page,
                  int x,
                  int y,
                  int width,
                  int height,
                  const char* text,
                  float size,
                  void (*handler)()) {
    button.create(page, x, y, width, height, text,
                  {.textColour = kButtonTextColour,
                   .fontName = kUiFont,
                   .fontSize = size,
                   .fontStyle = 0,
                   .rounded = kFrameStyle});
    onClick(button, handler);
}

void createPages(HWND window) {
    wizard.agreementPage.create(window, 0, 50, 450, 290, 1);
    wizard.optionsPage.create(window, 0, 30, 450, 310, 0);
    wizard.progressPage.create(window, 0, 50, 450, 290, 0);
    wizard.finishPage.create(window, 0, 50, 450, 290, 0);
    // To a screen reader the wizard is a dialog of property pages: moving
    // into a page reads its name before its first control.
    wizard.host.accessibleRole = ROLE_SYSTEM_DIALOG;
    for (ex::Ex_Panel* page : wizard.pages())
        page->setAccessibleRole(ROLE_SYSTEM_PROPERTYPAGE);
    wizard.agreementPage.setAccessibleName(kAgreementPageName);
    wizard.optionsPage.setAccessibleName(kOptionsPageName);
    wizard.progressPage.setAccessibleName(kProgressPageName);
}

// The logo shows from the options page on: it comes with the hidden pages,
// after the first frame, and still lies above the four pages.
void createLogo() {
    wizard.logo.createFromImage(mainWindow, 15, 20, 230, 60, resources::logo(), {.visible = 0});
    wizard.logo.focusable(0);
    wizard.logo.setAccessibleName(kLogoName);
}

void createAgreementPage() {
    const ex::ElementHandle page = wizard.agreementPage.handle();
    wizard.agreementFooter.create(page, 0, 270, 450, 70, "",
                                  {.fillColour = kFooterColour, .frameColour = kFooterColour});
    createOption(wizard.agree, page, 15, 285, 115, 32, "同意用户协议", kOptionTextColour, Tick::kClear);
    setHint(wizard.agree, "如果你接受协议中的条款，方可进行下一步安装");
    onClick(wizard.agree, &onAgreeToggled);
    wizard.agreementLink.create(page, 118, 285, 70, 32, "用户协议",
                                {.textColour = kLinkColour, .fontName = kUiFont, .fontSize = 12, .fontStyle = kBold});
    setHint(wizard.agreementLink, "单击查看本软件用户协议内容！");
    onClick(wizard.agreementLink, &showAgreement);
    createButton(wizard.next, page, 335, 287, 100, 32, "下一步", 11, &onNext);
    wizard.next.disabled(1);
}

void createOptionsPage() {
    const ex::ElementHandle page = wizard.optionsPage.handle();
    createButton(wizard.back, page, 225, 287, 100, 32, "上一步", 11, &onBack);
    createButton(wizard.install, page, 335, 287, 100, 32, "开始安装", 11, &runInstallation);
    wizard.optionsFrame.create(page, 15, 92, 420, 180, "",
                               {.fillColour = kFrameFill, .frameColour = kFrameBorder, .rounded = kFrameStyle});
    // The 32 x 32 icon drawn into 26 x 26.
    wizard.folderIcon.createFromImage(page, 40, 120, 26, 26, resources::folderIcon(), {.visible = 1});
    const std::string defaultFolder = ex::toAnsi(defaultInstallFolder());
    wizard.pathBox.create(page, 75, 120, 275, 26,
                          {.text = defaultFolder,
                           .textColour = kOptionTextColour,
                           .backColour = kTransparentWhite,
                           .fontName = kUiFont,
                           .fontSize = 12,
                           .fontStyle = kBold,
                           .multiLine = 0});
    wizard.folderIcon.setAccessibleName(kFolderIconName);
    wizard.pathBox.setAccessibleName(kPathBoxName);
    createButton(wizard.browse, page, 360, 120, 50, 30, "选择", 11, &onBrowse);
    createOption(wizard.desktopShortcut, page, 70, 160, 130, 28, "桌面快捷方式", kOptionTextColour, Tick::kTicked);
    createOption(wizard.startMenuGroup, page, 215, 160, 130, 28, "开始菜单组件", kOptionTextColour, Tick::kTicked);
    createOption(wizard.uninstallEntry, page, 70, 190, 130, 28, "程序注册表", kOptionTextColour, Tick::kTicked);
    // The uninstall registration is always made: the box shows it but
    // cannot be cleared.
    wizard.uninstallEntry.disabled(1);
    createOption(wizard.startWithWindows, page, 215, 190, 130, 28, "开机启动项", kOptionTextColour, Tick::kTicked);
    wizard.diskSpaceNote.create(page, 73, 225, 240, 28, "至少需要大约8M以上的可用磁盘空间！",
                                {.textColour = kNoteColour, .fontName = kUiFont, .fontSize = 12, .fontStyle = kBold});
}

void createProgressPage() {
    const ex::ElementHandle page = wizard.progressPage.handle();
    wizard.progressFooter.create(page, 0, 270, 450, 70, "",
                                 {.fillColour = kFooterColour, .frameColour = kFooterColour});
    wizard.progressBar.create(page, 15, 285, 420, 30,
                              {.value = 0,
                               .minimum = 0,
                               .maximum = 100,
                               .vertical = 0,
                               .barColour = 0x9680E000,
                               .barColour2 = 0x9650ADC7,
                               .borderColour = 0x96C0C0C0,
                               .backColour = 0xC8FFFFFF,
                               .rounded = kFrameStyle,
                               .visible = 1});
    // The page's one control: it takes the focus while the installation
    // runs, so that a reader follows it.
    wizard.progressBar.focusable(1);
    wizard.progressBar.setAccessibleName(kProgressBarName);
}

void createFinishPage() {
    const ex::ElementHandle page = wizard.finishPage.handle();
    wizard.completionIcon.createFromImage(page, 177, 50, 96, 96, resources::completionIcon(), {.visible = 1});
    wizard.completionIcon.setAccessibleName(kCompletionIconName);
    wizard.completionTitle.create(
        page, 0, 160, 450, 34, "安装完成",
        {.textColour = kNoteColour, .fontName = kUiFont, .fontSize = 26, .fontStyle = kBold, .alignment = 1});
    createOption(wizard.visitSite, page, 60, 210, 105, 28, "访问软件官网", kFinishBoxTextColour, Tick::kTicked);
    createOption(wizard.followMicroblog, page, 170, 210, 105, 28, "关注新浪微博", kFinishBoxTextColour, Tick::kTicked);
    createOption(wizard.joinChatGroup, page, 280, 210, 105, 28, "加入QQ交流群", kFinishBoxTextColour, Tick::kTicked);
    createButton(wizard.launch, page, 75, 260, 300, 50, "立即体验软件", 14, &onLaunch);
    wizard.finishPage.setAccessibleName(wizard.completionTitle.textW());
}

// The whole wizard works with the keyboard: Tab and Shift+Tab walk the
// controls of the page shown, Space ticks a box or presses a button, Enter
// presses the focused button or link and otherwise the page's main button.
// The pictures are no stops: they do nothing. The first page's part comes
// with it; the hidden pages add theirs when they are built.
void enableKeyboard() {
    wizard.host.setKeyboardNavigation(true);
    wizard.host.addDefaultButton(wizard.next.handle());
}

void enableHiddenPagesKeyboard() {
    wizard.folderIcon.focusable(0);
    wizard.completionIcon.focusable(0);
    for (ex::Ex_SkinButton* main : {&wizard.install, &wizard.launch})
        wizard.host.addDefaultButton(main->handle());
}

// Posted to the main window just before it shows. A posted message is taken
// before any input waiting in the queue, so the hidden pages are built in
// the first pause of the opening effect, after the first frame is on the
// screen and before a click or a key can reach the window.
constexpr UINT kBuildHiddenPages = WM_APP + 1;

LRESULT onWizardMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (message != kBuildHiddenPages)
        return -1;
    buildHiddenPages();
    return 0;
}

}  // namespace

void buildFirstPage() {
    HWND window = mainWindow;
    wizard.host.attachWindow(window, {.captionFlags = kCaptionCloseAndMinimise,
                                      .opacity = 255,
                                      .imageLayout = kImageStretched,
                                      .frameStyle = kFrameStyle,
                                      .resizable = 0,
                                      .dragAnywhere = 0,
                                      .innerBorder = 1,
                                      .blur = 1,
                                      .skin = &skinA()});
    createPages(window);
    createAgreementPage();
    enableKeyboard();
}

void buildHiddenPages() {
    // Once: the options page has children from then on.
    if (!wizard.optionsPage.handle() || wizard.optionsPage.fields.firstChild)
        return;
    createLogo();
    createOptionsPage();
    createProgressPage();
    createFinishPage();
    enableHiddenPagesKeyboard();
}

void focusFirstPage() {
    // Shown and active now: the first control of the first page has the
    // focus from the start, as in a dialog of the system.
    wizard.host.focusFirstControl(wizard.agreementPage.handle());
}

void buildWizard() {
    buildFirstPage();
    wizard.host.callbacks.onMessage = &onWizardMessage;
    PostMessageW(mainWindow, kBuildHiddenPages, 0, 0);
    wizard.host.showWindowAnimated(kOpeningGrow);
    wizard.host.setCloseEffect(kCloseZoomOut);
    // Should the effect have ended before the message came, the pages are
    // still there before the window loop takes any input.
    buildHiddenPages();
    focusFirstPage();
}

}  // namespace quillnest
