// The installer's spine: the second-instance guard, the main window and the end
// of the process. Everything the user sees is built inside onMainWindowCreated().
#pragma once

#include "base/Win32.h"
#include "resources/ProductInfo.h"

#include <string>

namespace quillnest {

// The installer's main top-level window; 0 until it has been created.
extern HWND mainWindow;
// The installation folder (GBK); empty until the installation starts.
extern std::string installDir;

inline constexpr char kMainWindowTitle[] = QN_MAIN_TITLE;
inline constexpr char kAlreadyRunningText[] = "抱歉，安装程序已经在运行了！";
inline constexpr char kAlreadyRunningCaption[] = "警告：";

// Refuses a second copy running under the same file name; otherwise creates
// the main window, which runs onMainWindowCreated(). False when the main
// window could not be created.
bool checkSingleInstance();

// Builds the wizard into mainWindow and runs its window loop; returns only
// when mainWindow no longer exists.
void onMainWindowCreated();

// Ends the process with exit code 0.
[[noreturn]] void onMainWindowDestroyed();

// Ends this process at once with exit code 0, whatever is still running on
// the thread's stack (an installation step, a nested window loop).
[[noreturn]] void endInstaller();

// Program entry after process start-up; the return value is the exit code:
// the wizard's 0 for a line without arguments, else the unattended run's
// (app/SilentInstall.h).
int runInstaller();

}  // namespace quillnest
