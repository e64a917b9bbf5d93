// The input-method context of a window, held for one call: ImmGetContext hands
// it out and ImmReleaseContext must give it back on the same window.
#pragma once

#include "base/Win32.h"

#include <imm.h>

namespace ex {

class InputContext {
public:
    explicit InputContext(HWND window) : window_(window), context_(ImmGetContext(window)) {}
    InputContext(const InputContext&) = delete;
    InputContext& operator=(const InputContext&) = delete;
    ~InputContext() {
        if (context_)
            ImmReleaseContext(window_, context_);
    }

    HIMC get() const { return context_; }
    explicit operator bool() const { return context_ != nullptr; }

private:
    HWND window_;
    HIMC context_;
};

}  // namespace ex
