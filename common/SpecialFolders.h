// The system's folders the installation writes into besides its own (the
// desktop, the Start menu), asked for the same way by the installer and the
// uninstaller.
#pragma once

#include <string>

namespace quillnest {

// The folder of `csidl` (CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU...) without
// a trailing separator; empty when the system does not know it.
std::wstring specialFolder(int csidl);

}  // namespace quillnest
