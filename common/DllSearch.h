// Where the programs let the system look for DLLs loaded after start-up.
#pragma once

namespace quillnest {

// Restricts every later DLL load to the system folder, so that no DLL beside
// the program (a "dwmapi.dll" in Downloads, beside setup.exe) or in the
// current folder can stand in for the system's: each program calls this
// first of all, before anything could load one. Where SetDefaultDllDirectories
// is missing (Vista and 7 without update KB2533623) only the current folder
// leaves the search and the program's own folder is still searched first;
// that is why the engine loads its delay-loaded DLLs (GDI+, the common
// controls, dwmapi) by their full paths in the system folder in any case
// (ui/core/DelayImports.h), and oleacc likewise.
void restrictDllSearchToSystem();

}  // namespace quillnest
