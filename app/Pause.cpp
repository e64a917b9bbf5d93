#include "app/Pause.h"

#include "base/UniqueHandle.h"
#include "base/Win32.h"

#include <algorithm>

namespace quillnest {
namespace {

DWORD WINAPI sleeper(void* parameter) {
    Sleep(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter)));
    return 0;
}

}  // namespace

void pauseMs(int ms) {
    bool pumping = pumpPendingMessages();
    const UINT_PTR duration = static_cast<UINT_PTR>(std::max(ms, 0));
    const ex::KernelHandle sleeperThread(
        CreateThread(nullptr, 0, &sleeper, reinterpret_cast<void*>(duration), 0, nullptr));
    if (!sleeperThread) {
        Sleep(static_cast<DWORD>(duration));
    } else {
        // Once WM_QUIT is waiting, the queue would wake this wait at once,
        // over and over: then only the sleeper is waited for.
        HANDLE thread = sleeperThread.get();
        while (pumping && MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
            pumping = pumpPendingMessages();
        WaitForSingleObject(thread, INFINITE);
    }
    if (pumping)
        pumpPendingMessages();
}

}  // namespace quillnest
