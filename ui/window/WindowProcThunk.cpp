#include "ui/window/WindowProcThunk.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace ex {
namespace {

template <typename T>
unsigned char* put(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof(value));
    return at + sizeof(value);
}

unsigned char* putBytes(unsigned char* at, std::initializer_list<unsigned char> bytes) {
    for (unsigned char b : bytes)
        *at++ = b;
    return at;
}

}  // namespace

bool WindowProcThunk::build(void* host, ThunkTarget target) {
    reset();
    void* page = VirtualAlloc(nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!page)
        return false;
    auto* at = static_cast<unsigned char*>(page);
    const auto targetAddress = reinterpret_cast<std::uintptr_t>(target);
    const auto hostAddress = reinterpret_cast<std::uintptr_t>(host);
#if defined(__x86_64__) || defined(_M_X64)
    // The first argument travels in rcx: replace the window handle there.
    at = putBytes(at, {0x48, 0xB9});
    at = put<std::uint64_t>(at, hostAddress);
    at = putBytes(at, {0x48, 0xB8});
    at = put<std::uint64_t>(at, targetAddress);
    putBytes(at, {0xFF, 0xE0});
#else
    // The call leaves the address of the stored target on the stack; the
    // first stdcall argument sits above the caller's return address.
    at = putBytes(at, {0xE8, 0x04, 0x00, 0x00, 0x00});
    at = put<std::uint32_t>(at, static_cast<std::uint32_t>(targetAddress));
    at = putBytes(at, {0x59, 0xC7, 0x44, 0x24, 0x04});
    at = put<std::uint32_t>(at, static_cast<std::uint32_t>(hostAddress));
    putBytes(at, {0xFF, 0x21});
#endif
    DWORD previous = 0;
    if (!VirtualProtect(page, kSize, PAGE_EXECUTE_READ, &previous)) {
        VirtualFree(page, 0, MEM_RELEASE);
        return false;
    }
    FlushInstructionCache(GetCurrentProcess(), page, kSize);
    code_ = page;
    return true;
}

void WindowProcThunk::reset() {
    if (code_)
        VirtualFree(code_, 0, MEM_RELEASE);
    code_ = nullptr;
}

}  // namespace ex
