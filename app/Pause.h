// Waiting on the user-interface thread without freezing the window.
#pragma once

#include "common/MessagePump.h"

namespace quillnest {

// Pauses for `ms` milliseconds: the sleep runs on a secondary thread that this
// thread waits for, dispatching messages before, during and after the wait,
// so the window keeps repainting and a click on its close button still works.
void pauseMs(int ms);

}  // namespace quillnest
