#include "ui/core/EngineMessageHook.h"

#include "ui/core/EventCodes.h"

namespace ex {
namespace {

constexpr WPARAM kFirstPrintable = 0x20;

int windowKindOf(HWND window) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(window, kFlagsProperty)));
}

HWND windowProperty(HWND window, const wchar_t* name) {
    return static_cast<HWND>(GetPropW(window, name));
}

void postClose(HWND window) {
    if (window && IsWindow(window))
        PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace

LRESULT engineMessageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int kind = windowKindOf(window);
    switch (message) {
        case WM_ACTIVATE: {
            if (LOWORD(wParam) != WA_INACTIVE)
                break;
            if (kind == windowKind::kPopupMenu) {
                // Activation moving to another menu of a chain (a sub-menu
                // opening, or back to its parent) keeps the chain open.
                const auto activated = reinterpret_cast<HWND>(lParam);
                if (activated && GetPropW(activated, kMenuRootProperty))
                    break;
                postClose(windowProperty(window, kMenuRootProperty));
            } else if (kind == windowKind::kClosesOnDeactivation) {
                postClose(window);
            }
            break;
        }
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE)
                postClose(window);
            break;
        case WM_CHAR:
            // A character typed in a menu picks the item whose access key it
            // is. Only characters: a key's code is no letter (F1 has the code
            // of "p", the number pad's 1 that of "a").
            if (kind == windowKind::kPopupMenu && wParam >= kFirstPrintable)
                SendMessageW(window, WM_SYSCHAR, wParam, lParam);
            break;
        case WM_DESTROY:
            if (kind == windowKind::kPopupMenu) {
                RemovePropW(window, kMenuRootProperty);
                RemovePropW(window, kSubMenuProperty);
                RemovePropW(window, kActiveItemProperty);
                RemovePropW(window, kMenuTargetProperty);
            } else if (kind == windowKind::kMessageBox) {
                RemovePropW(window, kMessageBoxProperty);
            }
            RemovePropW(window, kFlagsProperty);
            break;
        default:
            break;
    }
    return -1;
}

}  // namespace ex
