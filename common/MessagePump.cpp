#include "common/MessagePump.h"

namespace quillnest {

bool pumpPendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

void waitPumping(HANDLE handle, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (waited >= timeoutMs)
            return;
        const DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, timeoutMs - waited, QS_ALLINPUT);
        if (result != WAIT_OBJECT_0 + 1)
            return;
        if (!pumpPendingMessages()) {
            // The queued WM_QUIT would wake every further wait at once.
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed < timeoutMs)
                WaitForSingleObject(handle, timeoutMs - elapsed);
            return;
        }
    }
}

}  // namespace quillnest
