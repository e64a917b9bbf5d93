// COM for the duration of a scope on the calling thread (shell links, the
// folder browser, the shell's "open").
#pragma once

#include "base/Win32.h"

#include <objbase.h>

namespace quillnest {

// Where the thread already has an apartment (S_FALSE) the call is balanced
// too; a thread in the other apartment model (RPC_E_CHANGED_MODE) may still
// use COM and is left as it was.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }

private:
    HRESULT result_;
};

}  // namespace quillnest
