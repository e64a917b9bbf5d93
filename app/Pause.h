// Waiting on the user-interface thread without freezing the window.
#pragma once

namespace quillnest {

// Dispatches every message waiting in this thread's queue. A WM_QUIT found
// there is posted again for the loops further out and ends the pumping
// (answer false).
bool pumpPendingMessages();

// Pauses for `ms` milliseconds: the sleep runs on a secondary thread that this
// thread waits for, dispatching messages before, during and after the wait,
// so the window keeps repainting and a click on its close button still works.
void pauseMs(int ms);

}  // namespace quillnest
