// A few bytes of machine code that Windows can call as a window procedure and
// that jump to a host's procedure with the host in place of the window handle:
// every hosted window gets its own, so no lookup stands between a message and
// its host.
//
// The code is written while its page is read-write and only then made
// execute-read; no page is ever writable and executable at once. The bytes
// themselves come from WindowProcThunkCode.h.
#pragma once

#include "ui/core/Gdiplus.h"
#include "ui/window/WindowProcThunkCode.h"

#include <cstddef>

namespace ex {

// Called as target(host, message, wParam, lParam).
using ThunkTarget = LRESULT(CALLBACK*)(void* host, UINT message, WPARAM wParam, LPARAM lParam);

class WindowProcThunk {
public:
    WindowProcThunk() = default;
    WindowProcThunk(const WindowProcThunk&) = delete;
    WindowProcThunk& operator=(const WindowProcThunk&) = delete;
    ~WindowProcThunk() { reset(); }

    // Writes the code; false when no memory could be had. Replaces any earlier code.
    bool build(void* host, ThunkTarget target);
    void reset();
    // Leaves the code in place for good, for when something still calls it.
    void abandon() { code_ = nullptr; }

    WNDPROC procedure() const { return reinterpret_cast<WNDPROC>(code_); }
    const unsigned char* code() const { return static_cast<const unsigned char*>(code_); }
    static constexpr std::size_t size() { return kSize; }

private:
#if defined(__x86_64__) || defined(_M_X64)
    static constexpr std::size_t kSize = kWindowProcThunkSizeX64;
#else
    static constexpr std::size_t kSize = kWindowProcThunkSizeI686;
#endif
    void* code_ = nullptr;
};

}  // namespace ex
