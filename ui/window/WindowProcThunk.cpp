#include "ui/window/WindowProcThunk.h"

#include "ui/core/MessageRecords.h"

#include <cstdint>
#include <cstring>

namespace ex {

bool WindowProcThunk::build(void* host, ThunkTarget target) {
    reset();
    void* page = VirtualAlloc(nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!page)
        return false;
    const auto targetAddress = reinterpret_cast<std::uintptr_t>(target);
    const auto hostAddress = reinterpret_cast<std::uintptr_t>(host);
#if defined(__x86_64__) || defined(_M_X64)
    const auto code = windowProcThunkCodeX64(hostAddress, targetAddress);
#else
    const auto code = windowProcThunkCodeI686(hostAddress, targetAddress);
#endif
    std::memcpy(page, code.data(), code.size());
    DWORD previous = 0;
    if (!VirtualProtect(page, kSize, PAGE_EXECUTE_READ, &previous)) {
        VirtualFree(page, 0, MEM_RELEASE);
        return false;
    }
    FlushInstructionCache(GetCurrentProcess(), page, kSize);
    code_ = page;
    enterEngineBlock(code_);
    return true;
}

void WindowProcThunk::reset() {
    if (code_) {
        leaveEngineBlock(code_);
        VirtualFree(code_, 0, MEM_RELEASE);
    }
    code_ = nullptr;
}

}  // namespace ex
