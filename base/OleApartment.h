// OleApartment: the single-threaded COM apartment of a program's
// user-interface thread, for the thread's whole life. Both programs open it
// first thing in WinMain and keep it until WinMain returns (a process ended
// with TerminateProcess takes it along).
//
// One apartment for the whole life, not short scopes around the shell calls:
// a screen reader may ask a window for its accessible object at any moment,
// and LresultFromObject marshals the answer through COM, which on Windows
// fails outside an apartment (the reader then sees only the system's empty
// client object). Calls from other apartments reach the objects on this
// thread through its message loop, as the window's own messages do.
#pragma once

#include "base/Win32.h"

#include <ole2.h>

namespace ex {

class OleApartment {
public:
    OleApartment() : result_(OleInitialize(nullptr)) {}
    OleApartment(const OleApartment&) = delete;
    OleApartment& operator=(const OleApartment&) = delete;
    // Balanced only when it was opened here (S_OK, or S_FALSE for a thread
    // that had one already).
    ~OleApartment() {
        if (SUCCEEDED(result_))
            OleUninitialize();
    }

    bool opened() const { return SUCCEEDED(result_); }

private:
    HRESULT result_;
};

}  // namespace ex
