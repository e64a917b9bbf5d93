// Keeps the owner of a modal window (a message box, a viewer that runs its
// own window loop) disabled while that window is open, as the system does for
// its own dialogs: the owner takes no click and no key meanwhile, so a click
// handler behind it cannot run a second time while the first one waits for
// the modal window, not even from the messages an opening effect pumps.
//
// The owner is enabled again as soon as the modal window starts to hide
// (WM_SHOWWINDOW with FALSE, which comes before the system chooses the window
// to activate next, so the activation goes back to the owner), when it is
// destroyed, or when the scope ends, whichever comes first. An owner that was
// disabled already stays as it was.
//
// It also tells a screen reader where the dialog begins and ends: once the
// modal window is shown, opened() makes it the foreground window and
// announces its start; its end is announced at that same first moment of
// hiding, before the owner takes the keyboard back and announces its focus.
//
// Typical use, with the modal window's host hook forwarding its messages:
//   ModalOwner lock(owner);
//   host.callbacks.onMessage = [&](HWND, UINT m, WPARAM w, LPARAM) {
//       lock.onModalMessage(m, w);
//       return LRESULT{-1};
//   };
//   host.showWindowAnimated(...);
//   lock.opened(modal);
#pragma once

#include "ui/core/Gdiplus.h"

namespace ex {

// Makes a modal window that has just been shown the foreground window, with
// the keyboard focus, even when another program holds the foreground: the
// owner may have been hidden first (the system then activated that other
// program), while the key or click that opened the modal window was this
// process's, which lets it take the foreground.
void takeForeground(HWND window);

class ModalOwner {
public:
    explicit ModalOwner(HWND owner);
    ModalOwner(const ModalOwner&) = delete;
    ModalOwner& operator=(const ModalOwner&) = delete;
    ~ModalOwner();

    // The modal window is shown: it takes the foreground, and its start as a
    // dialog is announced.
    void opened(HWND modal);
    // A message of the modal window: enables the owner when it hides or goes.
    void onModalMessage(UINT message, WPARAM wParam);
    // Enables the owner again, once, and announces the dialog's end, once.
    void release();

private:
    HWND owner_ = nullptr;  // disabled by this scope and not enabled since
    HWND modal_ = nullptr;  // opened and not yet announced as ended
};

}  // namespace ex
