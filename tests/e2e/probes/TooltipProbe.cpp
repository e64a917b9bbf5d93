// A reference for the e2e tests: shows one tooltip of the same class and
// styles the window host uses, with the text given on the command line, at
// the given screen position, until it is killed. Rendered by the same Wine
// with the same fonts, it looks exactly like the wizard's tooltip for the same
// text, so a screenshot comparison tells whether the wizard showed that text.
//   tooltip-probe.exe X Y TEXT
// windows.h first: the other two need its types.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int count = 0;
    // Wide arguments: the ANSI ones would arrive in the system code page.
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 4)
        return 2;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                   nullptr, nullptr, instance, nullptr);
    SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.lpszText = arguments[3];
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(_wtoi(arguments[1]), _wtoi(arguments[2])));
    SendMessageW(tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
