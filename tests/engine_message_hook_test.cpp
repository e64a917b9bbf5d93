// The engine's window-message hook as menu windows and windows that close on
// deactivation use it, called directly on plain windows whose procedure
// records what reaches it.
#include "ui/core/Engine.h"
#include "ui/core/EngineMessageHook.h"
#include "ui/core/EventCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plain window whose procedure records what it receives.
struct RecordingWindow {
    RecordingWindow() {
        window = ex::createTopLevelWindow({.width = 50, .height = 50});
        SetPropW(window, L"qn.test.recorder", this);
        base = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingWindow::procedure)));
    }
    ~RecordingWindow() {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    static LRESULT CALLBACK procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<RecordingWindow*>(GetPropW(w, L"qn.test.recorder"));
        if (self && message == WM_SYSCHAR)
            self->sysChars.push_back(static_cast<int>(wParam));
        return CallWindowProcW(self ? self->base : DefWindowProcW, w, message, wParam, lParam);
    }
    void setKind(int kind) {
        SetPropW(window, ex::kFlagsProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(kind)));
    }
    // Whether a WM_CLOSE was posted to the window (it is taken off the queue).
    bool closePosted() {
        MSG message;
        return PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
    }
    HWND window = nullptr;
    WNDPROC base = nullptr;
    std::vector<int> sysChars;
};

TEST(EngineMessageHook, DeactivationClosesTheMenuChainUnlessAnotherMenuOfItTakesOver) {
    struct Case {
        const char* what;
        int kind;
        WPARAM state;
        bool activatedIsMenu;
        bool closesRoot;
        bool closesSelf;
    };
    const Case cases[] = {
        {"menu, activation to a non-menu", ex::windowKind::kPopupMenu, WA_INACTIVE, false, true, false},
        {"menu, activation to a menu", ex::windowKind::kPopupMenu, WA_INACTIVE, true, false, false},
        {"menu activated", ex::windowKind::kPopupMenu, WA_ACTIVE, false, false, false},
        {"closes on deactivation", ex::windowKind::kClosesOnDeactivation, WA_INACTIVE, false, false, true},
        {"message box", ex::windowKind::kMessageBox, WA_INACTIVE, false, false, false},
        {"no kind", 0, WA_INACTIVE, false, false, false},
    };
    for (const Case& c : cases) {
        RecordingWindow self;
        RecordingWindow root;
        RecordingWindow activated;
        self.setKind(c.kind);
        SetPropW(self.window, ex::kMenuRootProperty, root.window);
        if (c.activatedIsMenu)
            SetPropW(activated.window, ex::kMenuRootProperty, activated.window);
        EXPECT_EQ(ex::engineMessageHook(self.window, WM_ACTIVATE, c.state, reinterpret_cast<LPARAM>(activated.window)),
                  -1)
            << c.what;
        EXPECT_EQ(root.closePosted(), c.closesRoot) << c.what;
        EXPECT_EQ(self.closePosted(), c.closesSelf) << c.what;
        RemovePropW(self.window, ex::kMenuRootProperty);
        RemovePropW(activated.window, ex::kMenuRootProperty);
        RemovePropW(self.window, ex::kFlagsProperty);
    }
}

TEST(EngineMessageHook, CharactersInAMenuReachItsAccessKeysAndEscClosesEveryKind) {
    for (int kind : {0, 1, 2, 3}) {
        RecordingWindow w;
        w.setKind(kind);
        // Key codes are no characters: F1 has the code of "p".
        EXPECT_EQ(ex::engineMessageHook(w.window, WM_KEYDOWN, 'C', 0), -1);
        EXPECT_EQ(ex::engineMessageHook(w.window, WM_KEYDOWN, VK_F1, 0), -1);
        EXPECT_EQ(ex::engineMessageHook(w.window, WM_CHAR, 'c', 0), -1);
        EXPECT_EQ(ex::engineMessageHook(w.window, WM_CHAR, VK_ESCAPE, 0), -1);
        EXPECT_FALSE(w.closePosted()) << kind;
        EXPECT_EQ(ex::engineMessageHook(w.window, WM_KEYDOWN, VK_ESCAPE, 0), -1);
        EXPECT_TRUE(w.closePosted()) << kind;
        const std::vector<int> expected =
            kind == ex::windowKind::kPopupMenu ? std::vector<int>{'c'} : std::vector<int>{};
        EXPECT_EQ(w.sysChars, expected) << kind;
        RemovePropW(w.window, ex::kFlagsProperty);
    }
}

TEST(EngineMessageHook, DestructionRemovesThePropertiesOfItsKind) {
    const wchar_t* const menuProperties[] = {ex::kMenuRootProperty, ex::kMenuTargetProperty, ex::kSubMenuProperty,
                                             ex::kActiveItemProperty};
    for (int kind : {1, 2, 3}) {
        RecordingWindow w;
        w.setKind(kind);
        for (const wchar_t* name : menuProperties)
            SetPropW(w.window, name, w.window);
        SetPropW(w.window, ex::kMessageBoxProperty, reinterpret_cast<HANDLE>(0x30));
        EXPECT_EQ(ex::engineMessageHook(w.window, WM_DESTROY, 0, 0), -1);
        EXPECT_EQ(GetPropW(w.window, ex::kFlagsProperty), nullptr) << kind;
        for (const wchar_t* name : menuProperties)
            EXPECT_EQ(GetPropW(w.window, name) == nullptr, kind == 1) << kind;
        EXPECT_EQ(GetPropW(w.window, ex::kMessageBoxProperty) == nullptr, kind == 3) << kind;
        for (const wchar_t* name : menuProperties)
            RemovePropW(w.window, name);
        RemovePropW(w.window, ex::kMessageBoxProperty);
    }
}

}  // namespace
