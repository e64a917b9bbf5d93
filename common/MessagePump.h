// Keeping a window alive while its thread waits or works: the installer's
// pauses and the uninstaller's waits pump through these.
#pragma once

#include "base/Win32.h"

namespace quillnest {

// Dispatches everything pending for this thread. A WM_QUIT found there is
// posted again for the loops further out (the message boxes and the window
// loop end on it) and ends the pumping: the answer is then false.
bool pumpPendingMessages();

// Waits up to `timeoutMs` for `handle` to be signalled while the window keeps
// painting; after a WM_QUIT it goes on waiting without dispatching.
void waitPumping(HANDLE handle, DWORD timeoutMs);

}  // namespace quillnest
