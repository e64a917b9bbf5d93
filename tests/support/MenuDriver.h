// Drives popup menus from inside their own message loop. Showing a menu does
// not return until its window is gone, so a test lines up the steps first: a
// thread timer runs them in order while the menu's loop dispatches messages,
// each step answering true once it is done (false: try again on the next
// tick). Steps post their input rather than send it, so a step never runs the
// nested loop of a sub-menu itself.
//
// Past the deadline every menu window of the thread is closed, so a failing
// test ends with timedOut() instead of hanging.
#pragma once

#include "ui/core/Gdiplus.h"

#include <functional>
#include <vector>

namespace qn::test {

class MenuDriver {
public:
    using Step = std::function<bool()>;
    explicit MenuDriver(std::vector<Step> steps = {}, int deadlineMs = 30000);
    ~MenuDriver();
    MenuDriver(const MenuDriver&) = delete;
    MenuDriver& operator=(const MenuDriver&) = delete;

    bool finished() const { return next_ >= steps_.size(); }
    bool timedOut() const { return timedOut_; }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    void runSteps();

    std::vector<Step> steps_;
    size_t next_ = 0;
    ULONGLONG deadline_ = 0;
    UINT_PTR timer_ = 0;
    bool running_ = false;
    bool timedOut_ = false;
};

// The menu windows of this thread, top-most first: the visible ones, or all.
enum class MenuWindows { kVisible, kAll };
std::vector<HWND> menuWindows(MenuWindows which = MenuWindows::kVisible);
// The open context menu (the root of its chain), or nullptr.
HWND rootMenu();
// The sub-menu open from `menuWindow`, or nullptr.
HWND subMenuOf(HWND menuWindow);
// Whether the window is shown and its host has finished its opening effect,
// so that mouse input reaches its elements.
bool menuReady(HWND menuWindow);
// Posts a pointer move, a left press and a release at client point (x, y).
void postClick(HWND window, int x, int y);

}  // namespace qn::test
