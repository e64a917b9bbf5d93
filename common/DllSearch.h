// Where the programs let the system look for DLLs loaded after start-up.
#pragma once

namespace quillnest {

// Restricts every later DLL load to the system folder, so that no DLL beside
// the program (a "dwmapi.dll" in Downloads, beside setup.exe) or in the
// current folder can stand in for the system's. The delay-loaded system DLLs
// (cmake/DelayImports.cmake) rely on it: each program calls this first of all,
// before anything could load one. Where SetDefaultDllDirectories is missing
// (Vista and 7 without update KB2533623) the current folder at least leaves
// the search.
void restrictDllSearchToSystem();

}  // namespace quillnest
