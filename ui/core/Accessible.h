// Active Accessibility for engine windows: nothing on screen is a standard
// control, so a screen reader learns about the elements from here.
//
// A hosted window answers WM_GETOBJECT(OBJID_CLIENT) with an IAccessible for
// its client area; its children are the top-level elements, each element's
// children its child elements, in list order. Every element is an object of
// its own, made on demand. An object holds the window, the element's address
// and its serial, never a reference: every call looks the element up in its
// host first, and one destroyed meanwhile (or its window) answers
// CO_E_OBJNOTCONNECTED without being touched.
//
// What an element reports comes from its class (Ex_Element::accessibleRole and
// the rest); the server adds what all share: STATE_SYSTEM_INVISIBLE while it or
// an ancestor is hidden, STATE_SYSTEM_UNAVAILABLE while it or an ancestor is
// disabled, FOCUSABLE and FOCUSED from the host's focus rules, and the
// location on the screen.
//
// Child ids: 1..n name the children of the object asked, CHILDID_SELF the
// object itself. Events name an element by the negative of its serial, which
// the client-area object resolves anywhere in its tree, as
// AccessibleObjectFromEvent expects.
//
// Every call must come on the window's thread (as marshalled calls do);
// others answer RPC_E_WRONG_THREAD.
#pragma once

#include "base/ComPtr.h"
#include "ui/core/Element.h"

// clang-format off
#include <ole2.h>
#include <oleacc.h>
// clang-format on

#include <optional>
#include <string>
#include <string_view>

namespace ex {

// Names of default actions, as a screen reader speaks them.
namespace action {
inline constexpr wchar_t kPress[] = L"按下";
inline constexpr wchar_t kCheck[] = L"勾选";
inline constexpr wchar_t kUncheck[] = L"取消勾选";
inline constexpr wchar_t kJump[] = L"跳转";
inline constexpr wchar_t kExecute[] = L"执行";
inline constexpr wchar_t kOpen[] = L"打开";
}  // namespace action

// The object of a hosted window's client area, the one WM_GETOBJECT hands to
// LresultFromObject; empty when the window has no host.
ComPtr<IAccessible> windowAccessible(HWND window);
// The object of a live element; empty otherwise.
ComPtr<IAccessible> elementAccessible(ElementHandle element);

// What a hosted window answers to WM_GETOBJECT: for OBJID_CLIENT the client
// object through LresultFromObject; nothing (the default procedure's turn)
// for every other id, and where LresultFromObject fails. oleacc.dll is loaded
// then, from the system folder only, not when the program starts.
std::optional<LRESULT> answerGetObject(HWND window, WPARAM wParam, LPARAM lParam);

// Tells assistive technology that something about a created element changed
// (NotifyWinEvent with OBJID_CLIENT and the element's event child id).
void announce(DWORD event, ElementHandle element);
// The same for a whole window (OBJID_WINDOW, CHILDID_SELF): dialogs, menus.
void announceWindow(DWORD event, HWND window);
// The child id events carry for an element: the negative of its serial.
LONG eventChildId(ElementHandle element);

// A caption as a screen reader should speak it: every single "&" dropped,
// "&&" read as one "&".
std::wstring withoutAccessMarks(std::wstring_view caption);
// "Alt+A" for access key 'a'; empty for 0.
std::wstring accessKeyShortcut(wchar_t key);

}  // namespace ex
