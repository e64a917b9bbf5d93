// Moving through the wizard: the agreement gate, next and back with their
// skins and the logo, and choosing the installation folder.
#include "app/FolderCheck.h"
#include "app/InstallPaths.h"
#include "app/Skins.h"
#include "app/Wizard.h"
#include "app/WizardHandlers.h"
#include "base/Text.h"

#include <shlobj.h>

#include <vector>

namespace quillnest {
namespace {

constexpr char kBrowseTitle[] = "请选择安装目录";

// Disables the program's enabled top-level windows for the time the folder
// browser is open, then enables them again and gives the activation and the
// foreground back to the windows that had them.
class ModalScope {
public:
    ModalScope() : active_(GetActiveWindow()), foreground_(GetForegroundWindow()) {
        EnumThreadWindows(GetCurrentThreadId(), &ModalScope::disable, reinterpret_cast<LPARAM>(&disabled_));
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    ~ModalScope() {
        for (HWND window : disabled_) {
            if (IsWindow(window))
                EnableWindow(window, TRUE);
        }
        if (IsWindow(active_))
            SetActiveWindow(active_);
        if (IsWindow(foreground_))
            SetForegroundWindow(foreground_);
    }

private:
    static BOOL CALLBACK disable(HWND window, LPARAM list) {
        if (IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        }
        return TRUE;
    }

    HWND active_;
    HWND foreground_;
    std::vector<HWND> disabled_;
};

// The folder the user picks, as a file-system path; empty when the browser is
// cancelled or the item has no path.
std::wstring browseForFolder() {
    HWND owner = GetActiveWindow();
    ModalScope modal;
    const std::wstring title = ex::toWide(kBrowseTitle);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_EDITBOX;
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (!item)
        return {};
    wchar_t path[MAX_PATH] = {};
    const bool hasPath = SHGetPathFromIDListW(item, path);
    CoTaskMemFree(item);
    return hasPath ? std::wstring(path) : std::wstring();
}

}  // namespace

void showPage(ex::Ex_Panel& page) {
    for (ex::Ex_Panel* each : wizard.pages()) {
        if (each != &page)
            each->visible(0);
    }
    page.visible(1);
    // The page a user now sees takes the focus, so that a screen reader reads
    // the page and its first control, and a key never goes nowhere.
    wizard.host.focusFirstControl(page.handle());
}

void onAgreeToggled() {
    wizard.next.disabled(wizard.agree.checked() == 1 ? 0 : 1);
}

void onNext() {
    // Built long before any click can come (app/WizardConstruction.cpp);
    // this only makes sure of it.
    buildHiddenPages();
    wizard.agreementPage.visible(0);
    wizard.host.redrawSkin({.skin = &skinB()});
    wizard.logo.visible(1);
    showPage(wizard.optionsPage);
}

void onBack() {
    wizard.optionsPage.visible(0);
    wizard.host.redrawSkin({.skin = &skinA()});
    wizard.logo.visible(0);
    showPage(wizard.agreementPage);
}

void onBrowse() {
    // The path box holds GBK: a character GBK cannot hold turns into "?",
    // which no folder is named, so the installation then refuses the folder
    // visibly instead of using another one.
    wizard.pathBox.text(ex::toAnsi(folderFromBrowseResult(browseForFolder(), defaultInstallFolder())),
                        ex::CaretPlace::kEnd);
}

}  // namespace quillnest
