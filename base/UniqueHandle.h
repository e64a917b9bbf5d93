// One owner for every Win32 handle that is released by a single call: kernel
// handles (CloseHandle), windows (DestroyWindow), global memory (GlobalFree),
// registry keys (RegCloseKey), file searches (FindClose). The GDI owners are
// built on it in ui/core/GdiHandles.h.
//
// Win32 answers "no handle" with 0 from some calls and INVALID_HANDLE_VALUE
// (-1) from others (CreateFile, CreateToolhelp32Snapshot); the owner treats
// both as empty, so a failed call never reaches the release function. Copying
// is deleted: a copy would release twice. Handles that need more state to
// release (a DC from GetDC needs its window) have classes of their own.
#pragma once

#include "base/Win32.h"

#include <type_traits>
#include <utility>

namespace ex {

template <typename Handle, auto Release>
class UniqueHandle {
    static_assert(std::is_pointer_v<Handle>, "Win32 handles are pointer types");

public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    static bool isValid(Handle handle) {
        return handle != nullptr && handle != reinterpret_cast<Handle>(INVALID_HANDLE_VALUE);
    }

    Handle get() const { return handle_; }
    explicit operator bool() const { return isValid(handle_); }
    // Releases the held handle (when there is one) and takes `handle`.
    void reset(Handle handle = nullptr) {
        const Handle previous = std::exchange(handle_, handle);
        if (isValid(previous))
            Release(previous);
    }
    // Gives the handle up without releasing it.
    Handle release() { return std::exchange(handle_, nullptr); }
    // For a call that answers the handle through a pointer
    // (RegOpenKeyEx(..., key.put())): whatever was held is released first.
    Handle* put() {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = nullptr;
};

// Release functions as ordinary functions: the Win32 ones are imported, and an
// imported function's address is not a constant a template can take.
namespace release {
inline void closeHandle(HANDLE handle) {
    CloseHandle(handle);
}
inline void destroyWindow(HWND window) {
    DestroyWindow(window);
}
inline void globalFree(HGLOBAL block) {
    GlobalFree(block);
}
inline void regCloseKey(HKEY key) {
    RegCloseKey(key);
}
inline void findClose(HANDLE search) {
    FindClose(search);
}
}  // namespace release

// A handle of a kernel object (file, mapping, snapshot, process, event).
using KernelHandle = UniqueHandle<HANDLE, &release::closeHandle>;
// A window this code created and must destroy.
using WindowHandle = UniqueHandle<HWND, &release::destroyWindow>;
// A block from GlobalAlloc.
using GlobalMemory = UniqueHandle<HGLOBAL, &release::globalFree>;
// An opened or created registry key (never one of the predefined roots).
using RegistryKey = UniqueHandle<HKEY, &release::regCloseKey>;
// A search from FindFirstFile.
using FileSearch = UniqueHandle<HANDLE, &release::findClose>;

}  // namespace ex
