// Engine start-up, the "Ex_DirectUI" window class, owned top-level windows and
// the window-bound message loop that makes every window of the system modal.
//
// The values set up here are the engine's only process-wide state. They are
// written once by engineStartup() on the user-interface thread, before any
// window exists, and read-only afterwards; nothing is torn down explicitly.
#pragma once

#include "ui/core/Gdiplus.h"
#include "ui/core/Image.h"

#include <optional>
#include <string>

namespace ex {

// Images the engine's own controls draw with. They belong to the program, which
// passes views of its embedded bytes to engineStartup(); the bytes must live as
// long as the process. Each control decodes what it needs (once, where the
// control says so), in the version made for its window's scale; an empty
// view simply draws nothing. Sizes are those of the 96-dpi versions.
struct EngineArtwork {
    ImageSet captionSprite;         // 729 x 20, stored without the PNG signature
    ImageSet pushButtonSkin;        // 55 x 28: three 13 x 28 cells at x 0, 14, 28
    ImageSet checkBoxSprite;        // 68 x 17, stored without the PNG signature
    ImageSet messageBoxIcons;       // 200 x 40: five 40 x 40 icons
    ImageSet messageBoxBackground;  // 2 x 160
    ImageSet checkMark;             // 20 x 20
};

// The values engineStartup() decides. GDI+ is never shut down: elements live in
// the application's globals and may still hold GDI+ objects at process exit.
struct EngineGlobals {
    ULONG_PTR gdiplusToken = 0;
    int osMajorVersion = 0;
    GpFont* defaultFont = nullptr;  // 12 px regular; 0 when no candidate family exists
    HCURSOR defaultCursor = nullptr;
    HICON defaultIcon = nullptr;        // icon resource 129 of the program's module
    ScaledImage captionSprites;         // the caption-button sprite sheet at every scale
    GpBitmap* captionSprite = nullptr;  // its 96-dpi version, decoded at start-up
    EngineArtwork artwork;
};

const EngineGlobals& engine();

// Runs the start-up steps in order. Called once, before any window is created;
// a second call does nothing.
void engineStartup(const EngineArtwork& artwork = {});

// The shared edit menu lives in ui/text, above this module: the program sets
// its builder before engineStartup(), which calls it as its last step.
using StartupHook = void (*)(EngineGlobals&);
void setEditMenuBuilder(StartupHook builder);

// The default-font rule, exposed for tests: the family chosen from "宋体", then
// the caption face of SPI_GETNONCLIENTMETRICS ("Tahoma", or a face GDI+ cannot
// make a 12-pixel font of, counts as "宋体"). Empty when no family exists.
std::string chooseDefaultFontFamily();

// Registers "Ex_DirectUI". Absent overrides take the defaults: CS_DBLCLKS, a
// procedure that forwards to DefWindowProcW, defaultIcon and defaultCursor.
struct WindowClassOverrides {
    std::optional<UINT> style;
    std::optional<WNDPROC> windowProc;
    std::optional<HICON> icon;
    std::optional<HCURSOR> cursor;
};
ATOM registerWindowClass(const WindowClassOverrides& overrides = {});

inline constexpr char kWindowClassName[] = "Ex_DirectUI";

// Positions and sizes are layout pixels (96 dpi), made screen pixels at the
// scale the window opens at: its owner's, or the system's for a window
// without one (ui/core/DisplayScale.h).
struct TopLevelWindowOptions {
    HWND owner = nullptr;
    std::optional<std::string> title;
    std::optional<int> x;
    std::optional<int> y;
    // The top-left corner in screen pixels, taking the place of x and y: a
    // window placed exactly over another, wherever that one is.
    std::optional<POINT> pixelPosition;
    std::optional<int> width;   // 380 when absent
    std::optional<int> height;  // 250 when absent
    std::optional<std::string> className;
    std::optional<DWORD> style;
    std::optional<DWORD> exStyle;
    std::optional<bool> show;  // only a supplied true shows the window
};

// Creates a window centred on the work area's size (its origin is not added),
// hidden unless asked, with the icons getWindowIcon() finds. 0 on failure.
// Should Windows put it on a screen of another scale than the one it was
// made for, its size follows that screen's.
HWND createTopLevelWindow(const TopLevelWindowOptions& options = {});

// The window's own icon (WM_GETICON), else its class icon.
// Which of a window's two icons: the small one (caption, task bar) or the big one.
enum class IconSize { kSmall, kBig };
HICON getWindowIcon(HWND window, IconSize size);

// Pumps messages until `window` no longer exists or WM_QUIT arrives. While it
// runs, keyboard and mouse messages addressed to any other window are dropped;
// painting, timers and everything else still flow to every window. Nests.
void runWindowLoop(HWND window);

}  // namespace ex
