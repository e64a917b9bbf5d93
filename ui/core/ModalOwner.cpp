#include "ui/core/ModalOwner.h"

#include "ui/core/Accessible.h"

namespace ex {

void takeForeground(HWND window) {
    if (!window || !IsWindowVisible(window))
        return;
    SetForegroundWindow(window);
    // Under Wine the window took the system's focus as it was shown, but the
    // X server's keyboard focus can stay with the other program: Wine asks
    // for it stamped with the time of the thread's last message, and one
    // older than the other program's own request is ignored. A message just
    // taken makes that time now; giving the focus once more asks again. On
    // Windows this only sends the window its focus messages once more.
    PostMessageW(window, WM_NULL, 0, 0);
    MSG message;
    while (PeekMessageW(&message, window, WM_NULL, WM_NULL, PM_REMOVE)) {
    }
    SetFocus(nullptr);
    SetFocus(window);
}

ModalOwner::ModalOwner(HWND owner) {
    if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        owner_ = owner;
    }
}

ModalOwner::~ModalOwner() {
    release();
}

void ModalOwner::opened(HWND modal) {
    takeForeground(modal);
    modal_ = modal;
    announceWindow(EVENT_SYSTEM_DIALOGSTART, modal);
}

void ModalOwner::onModalMessage(UINT message, WPARAM wParam) {
    if ((message == WM_SHOWWINDOW && wParam == FALSE) || message == WM_DESTROY)
        release();
}

void ModalOwner::release() {
    if (modal_)
        announceWindow(EVENT_SYSTEM_DIALOGEND, modal_);
    modal_ = nullptr;
    if (owner_ && IsWindow(owner_))
        EnableWindow(owner_, TRUE);
    owner_ = nullptr;
}

}  // namespace ex
