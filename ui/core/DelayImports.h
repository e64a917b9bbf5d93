// The engine's system DLLs that are no known DLLs of the system (GDI+, the
// common controls, dwmapi) are delay-loaded (cmake/DelayImports.cmake): each
// is loaded by its full path in the system folder, never by its bare name,
// so that a DLL of that name beside the program is never taken, whatever DLL
// search the program could set up before (on Windows 7 without KB2533623 it
// cannot restrict it to the system folder).
#pragma once

namespace ex {

// Resolves the delay-loaded functions of GDI+ and dwmapi the program uses,
// at once. Called as the engine starts: from then on each call goes straight
// to the system's function. Resolving on first use instead would run the
// loader between a caller and, for instance, GdipCloneBitmapArea, and mingw-w64's x86_64 delay-load stub keeps only the
// integer argument registers across it, not the floating-point ones GDI+ takes its coordinates in.
void bindDelayImports();

// The same for the common controls, which are slow to load: called before
// their first use (a window's first tooltip), not as the engine starts.
void bindCommonControls();

// The address-table slot through which the program calls the delay-loaded
// `function` of `dll` (the DLL's file name, compared without regard to case);
// nullptr when the program does not link it.
void** delayImportSlot(const char* dll, const char* function);

}  // namespace ex
