// pauseMs keeps the window alive: what is queued when the pause starts is
// dispatched before it returns; a WM_QUIT found on the way stays queued for
// the loops further out.
#include "app/Pause.h"
#include "ui/core/Gdiplus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT kProbe = WM_APP + 7;
std::vector<WPARAM> received;

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kProbe) {
        received.push_back(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &probeProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QuillnestPauseProbe";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        received.clear();
    }
    void TearDown() override { DestroyWindow(window); }
    HWND window = nullptr;
};

TEST_F(PauseTest, DispatchesWhatWasQueuedInOrder) {
    for (WPARAM i = 1; i <= 3; ++i)
        PostMessageW(window, kProbe, i, 0);
    quillnest::pauseMs(10);
    EXPECT_EQ(received, (std::vector<WPARAM>{1, 2, 3}));
    MSG left;
    EXPECT_FALSE(PeekMessageW(&left, window, 0, 0, PM_NOREMOVE)) << "nothing left for later";
}

TEST_F(PauseTest, LeavesAQuitMessageForTheOuterLoop) {
    PostMessageW(window, kProbe, 1, 0);
    PostQuitMessage(7);
    quillnest::pauseMs(20);
    EXPECT_EQ(received, (std::vector<WPARAM>{1}));
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

}  // namespace
