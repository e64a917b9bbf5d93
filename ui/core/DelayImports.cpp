#include "ui/core/DelayImports.h"

#include "ui/core/Gdiplus.h"

#include <delayimp.h>

#include <cstdint>
#include <string>

// The import descriptors of the delay-load libraries, by the names dlltool
// gives them (cmake/DelayImports.cmake); the same on both architectures.
extern "C" {
extern const ImgDelayDescr gdiplusImports __asm__("__DELAY_IMPORT_DESCRIPTOR_libgdiplus_delay_a");
extern const ImgDelayDescr comctl32Imports __asm__("__DELAY_IMPORT_DESCRIPTOR_libcomctl32_delay_a");
extern const ImgDelayDescr dwmapiImports __asm__("__DELAY_IMPORT_DESCRIPTOR_libdwmapi_delay_a");
extern IMAGE_DOS_HEADER __ImageBase;
// The runtime's resolver, which the delay-load stubs call (libmingwex).
FARPROC WINAPI __delayLoadHelper2(const ImgDelayDescr* descriptor, FARPROC* slot);
}

namespace ex {
namespace {

// Asked by the runtime's resolver before it loads a delay-loaded DLL by its
// bare name: the DLL is loaded from the system folder by its full path
// instead. The search order alone would do where the program restricted it
// (common/DllSearch.h), but not on Windows 7 without KB2533623, where the
// program's own folder (Downloads, for the installer) still comes first. A
// DLL the program's manifest takes from the side-by-side store (the common
// controls, version 6) is left to its bare name: the loader looks for it in
// that store before any folder and nowhere else, while its full path in the
// system folder would bring in the other version.
FARPROC WINAPI loadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || !info || !info->szDll)
        return nullptr;
    // The names are the import libraries' own, in ASCII.
    std::wstring name;
    for (const char* c = info->szDll; *c; ++c)
        name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    ACTCTX_SECTION_KEYED_DATA redirected{};
    redirected.cbSize = sizeof(redirected);
    if (FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name.c_str(), &redirected))
        return nullptr;
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return reinterpret_cast<FARPROC>(LoadLibraryExW(path.c_str(), nullptr, 0));
}

// Resolves each slot of the descriptor's address table that the program
// links, the way a first call would.
void bindAll(const ImgDelayDescr& descriptor) {
    auto* const base = reinterpret_cast<std::uint8_t*>(&__ImageBase);
    auto* slot = reinterpret_cast<FARPROC*>(base + descriptor.rvaIAT);
    const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor.rvaINT);
    for (; name->u1.AddressOfData != 0; ++name, ++slot)
        __delayLoadHelper2(&descriptor, slot);
}

constexpr const ImgDelayDescr* kDescriptors[] = {&gdiplusImports, &comctl32Imports, &dwmapiImports};
// The common controls are bound when first needed (the first tooltip): the
// library is slow to load.
constexpr const ImgDelayDescr* kBoundAtStart[] = {&gdiplusImports, &dwmapiImports};

}  // namespace

void bindDelayImports() {
    for (const ImgDelayDescr* descriptor : kBoundAtStart)
        bindAll(*descriptor);
}

void bindCommonControls() {
    bindAll(comctl32Imports);
}

void** delayImportSlot(const char* dll, const char* function) {
    auto* const base = reinterpret_cast<std::uint8_t*>(&__ImageBase);
    for (const ImgDelayDescr* descriptor : kDescriptors) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + descriptor->rvaDLLName), dll) != 0)
            continue;
        auto* slot = reinterpret_cast<FARPROC*>(base + descriptor->rvaIAT);
        const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->rvaINT);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(slot);
        }
    }
    return nullptr;
}

}  // namespace ex

// The runtime's notification hook, which its resolver calls before each step
// (declared in delayimp.h): a variable of the runtime's own interface,
// defined here so that libmingwex's, which is null, is not linked.
PfnDliHook __pfnDliNotifyHook2 = &ex::loadFromSystemFolder;
