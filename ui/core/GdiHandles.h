// RAII owners for the plain GDI handles the engine keeps, all in one place.
//
// Handles released by one call (GdiObject, MemoryDC) are UniqueHandle owners
// (base/UniqueHandle.h); those that need more state to release (a DC from
// GetDC needs its window; a selected object needs the previous one back) get
// small classes. None of them can be copied: a copy would release twice.
#pragma once

#include "base/UniqueHandle.h"
#include "base/Win32.h"

#include <utility>

namespace ex {

namespace release {
inline void deleteObject(HGDIOBJ object) {
    DeleteObject(object);
}
inline void deleteDC(HDC dc) {
    DeleteDC(dc);
}
}  // namespace release

// A GDI object (bitmap, region, brush, font), deleted with DeleteObject.
template <typename Handle>
using GdiObject = UniqueHandle<Handle, &release::deleteObject>;
// A memory DC from CreateCompatibleDC, released with DeleteDC (never ReleaseDC).
using MemoryDC = UniqueHandle<HDC, &release::deleteDC>;

// A window DC from GetDC, released with ReleaseDC on the same window.
class WindowDC {
public:
    WindowDC() = default;
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDC(WindowDC&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
    WindowDC& operator=(WindowDC&& other) noexcept {
        reset();
        window_ = std::exchange(other.window_, nullptr);
        dc_ = std::exchange(other.dc_, nullptr);
        return *this;
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC() { reset(); }

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    void reset() {
        if (dc_)
            ReleaseDC(window_, dc_);
        dc_ = nullptr;
        window_ = nullptr;
    }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// Selects an object into a DC for the lifetime of the scope and puts the
// previous one back, so the object can be deleted afterwards.
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;
    ~ScopedSelectObject() {
        if (previous_)
            SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace ex
