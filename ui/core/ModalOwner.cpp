#include "ui/core/ModalOwner.h"

#include "ui/core/Accessible.h"

namespace ex {

void takeForeground(HWND window) {
    if (!window || !IsWindowVisible(window))
        return;
    SetForegroundWindow(window);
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
