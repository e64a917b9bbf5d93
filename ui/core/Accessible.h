// Active Accessibility for engine windows: nothing on screen is a standard
// control, so a screen reader learns about the elements from here.
//
// A hosted window answers WM_GETOBJECT(OBJID_CLIENT) with an IAccessible for
// its client area, through oleacc's LresultFromObject, which marshals it to
// the asking process through the thread's COM apartment (base/OleApartment.h).
// Its children are the top-level elements, each element's children its child
// elements, in reading order (ui/core/ReadingOrder.h), the order Tab walks.
//
// Identity: every element has one object, made when first asked for and kept
// by its host (AccessibleObjects) while the element lives, so that a reader,
// and the system's layer that turns these objects into UI Automation
// elements, meets the same object however it reaches the element. The object
// holds the element's address, never a reference: the element's destruction
// disconnects it (and the host lets go of it), as the window's end does for
// them all; a reader still holding one then gets CO_E_OBJNOTCONNECTED,
// without anything freed being touched.
//
// What an element reports comes from its class (Ex_Element::describeAccessible
// fills one AccessibleDescription); the server adds what all share: the role
// and name the program gave, STATE_SYSTEM_INVISIBLE while it or an ancestor is
// hidden, STATE_SYSTEM_UNAVAILABLE while it or an ancestor is disabled,
// FOCUSABLE from the host's focus rules, FOCUSED only while the window has the
// keyboard focus, DEFAULT for the button Enter presses, and the location on
// the screen.
//
// Child ids: 1..n name the children of the object asked, CHILDID_SELF the
// object itself. Events name an element by the negative of its serial, which
// the client-area object resolves anywhere in its tree, as
// AccessibleObjectFromEvent expects. Every object also enumerates its children
// (IEnumVARIANT), in the same order.
//
// Threads: calls from another apartment arrive marshalled on the window's
// thread. A call made on any other thread (an unmarshalled pointer handed
// across) answers RPC_E_WRONG_THREAD before anything of the host is read.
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
// LresultFromObject; empty when the window has no host or the caller is not
// on the window's thread.
ComPtr<IAccessible> windowAccessible(HWND window);
// The object of a live element; empty otherwise (or off the window's thread).
ComPtr<IAccessible> elementAccessible(ElementHandle element);

// What a hosted window answers to WM_GETOBJECT: for OBJID_CLIENT the client
// object, for OBJID_CARET an object of the thread's system caret while this
// window holds it (a text box's; the system's own caret object is missing
// under Wine), through LresultFromObject; nothing (the default procedure's
// turn) for every other id, and where LresultFromObject fails. oleacc.dll is
// loaded then, from the system folder only, not when the program starts.
std::optional<LRESULT> answerGetObject(HWND window, WPARAM wParam, LPARAM lParam);

// Tells assistive technology that something about a created element changed
// (NotifyWinEvent with OBJID_CLIENT and the element's event child id).
void announce(DWORD event, ElementHandle element);
// The same for a window's client object (OBJID_CLIENT, CHILDID_SELF): a popup
// menu's start and end, which a reader takes only from a menu object.
void announceClient(DWORD event, HWND window);
// The same for a whole window (OBJID_WINDOW, CHILDID_SELF): dialogs.
void announceWindow(DWORD event, HWND window);
// The child id events carry for an element: the negative of its serial.
LONG eventChildId(ElementHandle element);

// A caption as a screen reader should speak it: every single "&" dropped,
// "&&" read as one "&".
std::wstring withoutAccessMarks(std::wstring_view caption);
// "Alt+A" for access key 'a'; empty for 0.
std::wstring accessKeyShortcut(wchar_t key);

// For the host record (ui/core/HostRecord.h): its registry of objects, and
// what it tells the registry when an element goes.
AccessibleObjects* newAccessibleObjects(Ex_HostRecord& host);
void forgetAccessibleObject(AccessibleObjects& objects, ElementHandle element);

}  // namespace ex
