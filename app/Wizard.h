// The wizard: its element objects and its construction.
//
// Every element lives for the whole process in one never-moving global
// (`wizard`), allocated empty before the engine starts, because the engine
// names an element by its address. Pages are switched only by visibility;
// no element is destroyed while the wizard runs. Rectangles are window
// coordinates (450 x 340, no frame), not relative to the page.
//
// The agreement viewer's elements are reused at every opening and live here
// too; their window is created anew each time (app/AgreementViewer.cpp).
#pragma once

#include "ui/core/ButtonBase.h"
#include "ui/core/SkinButton.h"
#include "ui/text/ProgressBar.h"
#include "ui/text/TextBox.h"
#include "ui/window/CheckBox.h"
#include "ui/window/Label.h"
#include "ui/window/LinkLabel.h"
#include "ui/window/Panel.h"
#include "ui/window/Picture.h"
#include "ui/window/WindowHost.h"

#include <array>

namespace quillnest {

// Each group keeps the order the pages and controls are numbered in, so the
// name says which one is meant.
struct Wizard {
    ex::Ex_Window host;

    // Pages 1 to 4.
    ex::Element<ex::Ex_Panel> agreementPage;
    ex::Element<ex::Ex_Panel> optionsPage;
    ex::Element<ex::Ex_Panel> progressPage;
    ex::Element<ex::Ex_Panel> finishPage;

    ex::Element<ex::Ex_Picture> logo;
    ex::Element<ex::Ex_Picture> folderIcon;
    ex::Element<ex::Ex_Picture> completionIcon;

    ex::Element<ex::Ex_GroupBox> agreementFooter;
    ex::Element<ex::Ex_GroupBox> optionsFrame;
    ex::Element<ex::Ex_GroupBox> progressFooter;

    // Check boxes 1 to 8.
    ex::Element<ex::Ex_CheckBox> agree;
    ex::Element<ex::Ex_CheckBox> desktopShortcut;
    ex::Element<ex::Ex_CheckBox> startMenuGroup;
    ex::Element<ex::Ex_CheckBox> uninstallEntry;
    ex::Element<ex::Ex_CheckBox> startWithWindows;
    ex::Element<ex::Ex_CheckBox> visitSite;
    ex::Element<ex::Ex_CheckBox> followMicroblog;
    ex::Element<ex::Ex_CheckBox> joinChatGroup;

    ex::Element<ex::Ex_LinkLabel> agreementLink;

    // Buttons 1 to 5.
    ex::Element<ex::Ex_SkinButton> next;
    ex::Element<ex::Ex_SkinButton> back;
    ex::Element<ex::Ex_SkinButton> install;
    ex::Element<ex::Ex_SkinButton> browse;
    ex::Element<ex::Ex_SkinButton> launch;

    ex::Element<ex::Ex_TextBox> pathBox;
    ex::Element<ex::Ex_Label> diskSpaceNote;
    ex::Element<ex::Ex_Label> completionTitle;
    ex::Element<ex::Ex_ProgressBar> progressBar;

    std::array<ex::Ex_Panel*, 4> pages() { return {&agreementPage, &optionsPage, &progressPage, &finishPage}; }
};

struct AgreementViewer {
    HWND window = nullptr;
    ex::Ex_Window host;
    ex::Element<ex::Ex_Picture> logo;
    ex::Element<ex::Ex_GroupBox> panel;
    ex::Element<ex::Ex_TextBox> box;
};

// What a screen reader calls the elements that show no text of their own.
inline constexpr wchar_t kLogoName[] = L"墨舟标志";
inline constexpr wchar_t kFolderIconName[] = L"文件夹图标";
inline constexpr wchar_t kCompletionIconName[] = L"安装完成图标";
inline constexpr wchar_t kPathBoxName[] = L"安装位置";
inline constexpr wchar_t kProgressBarName[] = L"安装进度";
// The pages without a heading of their own; the finish page is named by its
// heading, "安装完成".
inline constexpr wchar_t kAgreementPageName[] = L"用户协议";
inline constexpr wchar_t kOptionsPageName[] = L"安装选项";
inline constexpr wchar_t kProgressPageName[] = L"正在安装";

extern Wizard wizard;
extern AgreementViewer agreementViewer;

// Builds the wizard into mainWindow and shows it with its opening effect;
// the caller then runs the window loop.
void buildWizard();

// The two halves of buildWizard: the host, the four pages and the first
// page's controls; then the logo and the controls of the three hidden pages (once;
// later calls do nothing). Building both before showing gives the same tree.
void buildFirstPage();
void buildHiddenPages();
// The focus the wizard starts with, once it is shown.
void focusFirstPage();

}  // namespace quillnest
