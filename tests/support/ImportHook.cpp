#include "tests/support/ImportHook.h"

#include "ui/core/DelayImports.h"

#include <cstdint>

namespace qn::test {
namespace {

template <typename T>
T* at(std::uintptr_t base, DWORD offset) {
    return reinterpret_cast<T*>(base + offset);
}

void writeSlot(void** slot, void* value) {
    DWORD previous = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &previous))
        return;
    *slot = value;
    VirtualProtect(slot, sizeof(void*), previous, &previous);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof(void*));
}

}  // namespace

void** importSlot(const char* dll, const char* function) {
    // The engine's DLLs outside the system's known ones are delay-loaded:
    // their slots are in the delay-load address table.
    if (void** slot = ex::delayImportSlot(dll, function))
        return slot;
    const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = at<const IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    for (auto* entry = at<const IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); entry->Name != 0; ++entry) {
        if (lstrcmpiA(at<const char>(base, entry->Name), dll) != 0 || entry->OriginalFirstThunk == 0)
            continue;
        auto* names = at<const IMAGE_THUNK_DATA>(base, entry->OriginalFirstThunk);
        auto* slots = at<IMAGE_THUNK_DATA>(base, entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = at<const IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(names->u1.AddressOfData));
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

ImportHook::ImportHook(const char* dll, const char* function, void* replacement) : slot_(importSlot(dll, function)) {
    if (!slot_)
        return;
    original_ = *slot_;
    writeSlot(slot_, replacement);
}

ImportHook::~ImportHook() {
    if (slot_)
        writeSlot(slot_, original_);
}

}  // namespace qn::test
