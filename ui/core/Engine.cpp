#include "ui/core/Engine.h"

#include "base/Text.h"
#include "ui/core/DelayImports.h"
#include "ui/core/DisplayScale.h"
#include "ui/core/EventCodes.h"
#include "ui/core/GdiplusHandles.h"
#include "ui/core/Image.h"

#include <cstring>

namespace ex {
namespace {

EngineGlobals globals;
bool started = false;
StartupHook editMenuBuilder = nullptr;

constexpr int kDefaultIconId = 129;
constexpr float kDefaultFontSize = 12.0f;
constexpr char kSongTi[] = "宋体";

bool familyExists(const std::string& name) {
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(toWide(name).c_str(), nullptr, &family) != Gdiplus::Ok)
        return false;
    FontFamilyPtr owned(family);
    return true;
}

bool canMakeFont(const std::string& name) {
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(toWide(name).c_str(), nullptr, &family) != Gdiplus::Ok)
        return false;
    FontFamilyPtr ownedFamily(family);
    GpFont* font = nullptr;
    GdipCreateFont(family, kDefaultFontSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &font);
    FontPtr ownedFont(font);
    return font != nullptr;
}

// The caption font's face, as GBK like every name the engine keeps. The
// structure is passed at its 500-byte size (no iPaddedBorderWidth), which
// every Windows version accepts.
std::string systemFaceName() {
    NONCLIENTMETRICSW metrics{};
    constexpr UINT kLegacySize = 500;
    static_assert(sizeof(NONCLIENTMETRICSW) >= kLegacySize);
    metrics.cbSize = kLegacySize;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kLegacySize, &metrics, 0))
        return {};
    return toAnsi(metrics.lfCaptionFont.lfFaceName);
}

LRESULT CALLBACK forwardingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

const EngineGlobals& engine() {
    return globals;
}

void setEditMenuBuilder(StartupHook builder) {
    editMenuBuilder = builder;
}

std::string chooseDefaultFontFamily() {
    std::string face = systemFaceName();
    if (face == "Tahoma" || !canMakeFont(face))
        face = kSongTi;
    for (const std::string& candidate : {std::string(kSongTi), face}) {
        if (familyExists(candidate))
            return candidate;
    }
    return {};
}

void engineStartup(const EngineArtwork& artwork) {
    if (started)
        return;
    started = true;
    globals.artwork = artwork;
    bindDelayImports();

    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
    GdiplusStartup(&globals.gdiplusToken, &input, nullptr);

    // The OS major version from the process environment block, which, unlike
    // GetVersionEx, is not subject to the manifest's compatibility shims.
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    if (auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")))) {
        rtlGetVersion(&version);
    }
    globals.osMajorVersion = static_cast<int>(version.dwMajorVersion);

    if (const std::string family = chooseDefaultFontFamily(); !family.empty()) {
        GpFontFamily* gpFamily = nullptr;
        GdipCreateFontFamilyFromName(toWide(family).c_str(), nullptr, &gpFamily);
        FontFamilyPtr owned(gpFamily);
        GdipCreateFont(gpFamily, kDefaultFontSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &globals.defaultFont);
    }

    globals.defaultCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    globals.defaultIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDefaultIconId));

    // The sprite sheet is stored from its IHDR chunk on, hence the signature.
    globals.captionSprites = ScaledImage(artwork.captionSprite, ImageStart::kPngHeaderChunk);
    globals.captionSprite = static_cast<GpBitmap*>(globals.captionSprites.get());
    registerWindowClass();
    if (editMenuBuilder)
        editMenuBuilder(globals);
}

ATOM registerWindowClass(const WindowClassOverrides& overrides) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = overrides.style.value_or(CS_DBLCLKS);
    windowClass.lpfnWndProc = overrides.windowProc.value_or(&forwardingWindowProc);
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = overrides.icon.value_or(globals.defaultIcon);
    windowClass.hCursor = overrides.cursor.value_or(globals.defaultCursor);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    const std::wstring name = toWide(kWindowClassName);
    windowClass.lpszClassName = name.c_str();
    return RegisterClassExW(&windowClass);
}

HICON getWindowIcon(HWND window, IconSize size) {
    const bool big = size == IconSize::kBig;
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, big ? GCLP_HICON : GCLP_HICONSM));
    return icon;
}

HWND createTopLevelWindow(const TopLevelWindowOptions& options) {
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const DisplayScale scale(options.owner ? windowDpi(options.owner) : systemDpi());
    const int layoutWidth = options.width.value_or(380);
    const int layoutHeight = options.height.value_or(250);
    const int width = scale.lengthToPixels(static_cast<float>(layoutWidth));
    const int height = scale.lengthToPixels(static_cast<float>(layoutHeight));
    // Centred on the work area's size only: its origin is deliberately not added.
    int x = options.x ? scale.toPixels(*options.x)
                      : static_cast<int>((static_cast<double>(workArea.right) - workArea.left - width) / 2.0);
    int y = options.y ? scale.toPixels(*options.y)
                      : static_cast<int>((static_cast<double>(workArea.bottom) - workArea.top - height) / 2.0);
    if (options.pixelPosition) {
        x = options.pixelPosition->x;
        y = options.pixelPosition->y;
    }
    const DWORD style =
        options.style.value_or(WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    const std::wstring className = toWide(options.className.value_or(kWindowClassName));
    const std::wstring title = toWide(options.title.value_or(std::string()));

    HWND window = CreateWindowExW(options.exStyle.value_or(0), className.c_str(), title.c_str(), style, x, y, width,
                                  height, options.owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return nullptr;
    if (const DisplayScale landed = windowScale(window); landed != scale) {
        SetWindowPos(window, nullptr, 0, 0, landed.lengthToPixels(static_cast<float>(layoutWidth)),
                     landed.lengthToPixels(static_cast<float>(layoutHeight)),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(getWindowIcon(window, IconSize::kSmall)));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(getWindowIcon(window, IconSize::kBig)));
    if (options.show.value_or(false)) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    return window;
}

void runWindowLoop(HWND window) {
    MSG message;
    while (IsWindow(window)) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            // Leave WM_QUIT in the queue for the loops further out.
            if (message.message == WM_QUIT)
                PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        const bool keyboard = message.message >= msg::kKeyboardFirst && message.message <= msg::kKeyboardLast;
        const bool mouse = message.message >= msg::kMouseFirst && message.message <= msg::kMouseLast;
        if (message.hwnd != window && (keyboard || mouse))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace ex
