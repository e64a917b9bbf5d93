#include "ui/core/ModalOwner.h"

namespace ex {

ModalOwner::ModalOwner(HWND owner) {
    if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        owner_ = owner;
    }
}

void ModalOwner::onModalMessage(UINT message, WPARAM wParam) {
    if ((message == WM_SHOWWINDOW && wParam == FALSE) || message == WM_DESTROY)
        release();
}

void ModalOwner::release() {
    if (owner_ && IsWindow(owner_))
        EnableWindow(owner_, TRUE);
    owner_ = nullptr;
}

}  // namespace ex
