#include "tests/support/MenuDriver.h"

#include "ui/core/EventCodes.h"
#include "ui/core/HostRecord.h"

#include <string>

namespace qn::test {
namespace {

MenuDriver* current = nullptr;
constexpr UINT kTickMs = 20;

bool isMenuWindow(HWND window) {
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    return GetPropW(window, ex::kFlagsProperty) == reinterpret_cast<HANDLE>(ex::windowKind::kPopupMenu) &&
           std::wstring(title) == L"Ex_DirectUI_Menu";
}

struct MenuSearch {
    bool includeHidden;
    std::vector<HWND> found;
};

BOOL CALLBACK collectMenuWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<MenuSearch*>(param);
    if ((search->includeHidden || IsWindowVisible(window)) && isMenuWindow(window))
        search->found.push_back(window);
    return TRUE;
}

}  // namespace

MenuDriver::MenuDriver(std::vector<Step> steps, int deadlineMs)
    : steps_(std::move(steps)), deadline_(GetTickCount64() + static_cast<ULONGLONG>(deadlineMs)) {
    current = this;
    timer_ = SetTimer(nullptr, 0, kTickMs, &MenuDriver::tick);
}

MenuDriver::~MenuDriver() {
    KillTimer(nullptr, timer_);
    if (current == this)
        current = nullptr;
}

void CALLBACK MenuDriver::tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current)
        current->runSteps();
}

void MenuDriver::runSteps() {
    if (running_)
        return;
    running_ = true;
    if (GetTickCount64() > deadline_) {
        timedOut_ = timedOut_ || !finished() || !menuWindows().empty();
        for (HWND window : menuWindows(MenuWindows::kAll))
            PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        while (!finished() && steps_[next_]())
            ++next_;
    }
    running_ = false;
}

std::vector<HWND> menuWindows(MenuWindows which) {
    MenuSearch search{which == MenuWindows::kAll, {}};
    EnumThreadWindows(GetCurrentThreadId(), &collectMenuWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND rootMenu() {
    for (HWND window : menuWindows()) {
        if (GetPropW(window, ex::kMenuRootProperty) == window)
            return window;
    }
    return nullptr;
}

HWND subMenuOf(HWND menuWindow) {
    auto sub = static_cast<HWND>(GetPropW(menuWindow, ex::kSubMenuProperty));
    return sub && IsWindow(sub) && IsWindowVisible(sub) ? sub : nullptr;
}

bool menuReady(HWND menuWindow) {
    const ex::Ex_HostRecord* host = ex::hostOf(menuWindow);
    return menuWindow && IsWindowVisible(menuWindow) && host && host->paintSuspended == 0;
}

void postClick(HWND window, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

}  // namespace qn::test
