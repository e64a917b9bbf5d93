// The engine's observable numbers in one place: event codes, the private window
// messages elements and hosts exchange, element kind codes, caption flags and
// the window property names. Their values are part of the engine's protocol
// with application code and must never change.
#pragma once

#include "ui/core/Gdiplus.h"

namespace ex {

// Event codes carried by dispatchEvent, sendEvent and postEvent.
namespace event {
inline constexpr int kCreated = 1;
inline constexpr int kDestroyed = 2;
inline constexpr int kRedraw = 15;
// A text box's text: set (p1 points to the new text as a std::string, p2 = 1
// puts the caret at the end) and get (answers the length in bytes).
inline constexpr int kSetText = 12;
inline constexpr int kGetText = 13;
// Keyboard and wheel input for the focus element (wParam in p1, lParam in p2).
inline constexpr int kKeyDown = WM_KEYDOWN;
inline constexpr int kChar = WM_CHAR;
inline constexpr int kSysKeyDown = WM_SYSKEYDOWN;
inline constexpr int kImeComposition = WM_IME_COMPOSITION;
inline constexpr int kMouseWheel = WM_MOUSEWHEEL;
inline constexpr int kFocusGained = 0x2800;
inline constexpr int kFocusLost = 0x2801;
inline constexpr int kMouseEntered = 0x2802;
inline constexpr int kMouseLeft = 0x2803;
inline constexpr int kClicked = 0x2804;
inline constexpr int kResized = 0x2805;
inline constexpr int kHidden = 0x2806;
inline constexpr int kShown = 0x2807;
inline constexpr int kTransitionFrame = 0x2808;
inline constexpr int kMayBePressed = 0x280A;
inline constexpr int kDimmedWhenDisabled = 0x280E;
inline constexpr int kMoved = 0x2811;
inline constexpr int kHasFocus = 0x2814;
inline constexpr int kOpacityChanged = 0x2815;
inline constexpr int kAboutToBeRendered = 0x2816;
inline constexpr int kTransitionStarted = 0x2817;
inline constexpr int kTransitionFinished = 0x2818;
inline constexpr int kTimer = WM_TIMER;  // 275
// Handlers registered for this code fire on the second press of a double
// click, which elements only ever see as kLeftDown with p1 = kDoubleClickMarker.
inline constexpr int kDoubleClick = WM_LBUTTONDBLCLK;  // 515
// Mouse and keyboard events reuse the Windows message numbers.
inline constexpr int kMouseMove = WM_MOUSEMOVE;
inline constexpr int kLeftDown = WM_LBUTTONDOWN;
inline constexpr int kLeftUp = WM_LBUTTONUP;
inline constexpr int kRightDown = WM_RBUTTONDOWN;
inline constexpr int kRightUp = WM_RBUTTONUP;
// A menu command: p1 is the command id (WM_COMMAND's wParam).
inline constexpr int kCommand = WM_COMMAND;  // 0x111
}  // namespace event

// wParam of a left button-down that is the second press of a double click.
inline constexpr WPARAM kDoubleClickMarker = 10086;

// "Not handled" from an event procedure; for the queries kMayBePressed,
// kDimmedWhenDisabled and kHasFocus it means "the default applies".
inline constexpr int kNotHandled = -1;

// Private window messages of hosted windows.
namespace msg {
// Keyboard and mouse messages, as the modal window loop tells input from the
// rest: WM_INPUT .. WM_SYSDEADCHAR and WM_MOUSEMOVE .. WM_XBUTTONDBLCLK.
inline constexpr UINT kKeyboardFirst = 0x00FF;
inline constexpr UINT kKeyboardLast = 0x0107;
inline constexpr UINT kMouseFirst = 0x0200;
inline constexpr UINT kMouseLast = 0x020D;

inline constexpr UINT kFocusElement = 0x2800;
inline constexpr UINT kRegisterAccessKey = 0x280B;
inline constexpr UINT kPresentWindow = 0x280D;
inline constexpr UINT kQueueRepaint = 0x2810;
inline constexpr UINT kElementMoved = 0x2811;
inline constexpr UINT kDeliverEvent = 0x2812;
}  // namespace msg

// Repaint modes of kQueueRepaint (its wParam).
namespace repaint {
inline constexpr int kAppend = 0;
inline constexpr int kImmediate = 1;
inline constexpr int kFront = 2;
}  // namespace repaint

// Element kind codes.
namespace kind {
inline constexpr int kCaptionButton = 1;
inline constexpr int kPushButton = 2;
inline constexpr int kLabel = 3;
inline constexpr int kPicture = 4;
inline constexpr int kLinkLabel = 5;
inline constexpr int kTextBox = 9;
inline constexpr int kCheckBox = 10;
inline constexpr int kProgressBar = 12;
inline constexpr int kGroupBox = 16;
inline constexpr int kScrollBar = 19;
inline constexpr int kMenuItem = 20;
inline constexpr int kPanel = 21;
inline constexpr int kSkinButton = 23;
}  // namespace kind

// Transition kinds.
namespace transition {
inline constexpr int kCrossFade = 0;
inline constexpr int kSlideDown = 1;
inline constexpr int kSlideUp = 2;
inline constexpr int kSlideRight = 3;
inline constexpr int kSlideLeft = 4;
}  // namespace transition

// What a push button, a check box or a caption button draws (its visualState).
enum class ButtonState {
    kInactive = -1,
    kNormal = 0,
    kHover = 1,
    kPressed = 2,
    kFocused = 3,
};

// Where a push button puts its icon and its caption (layoutMode).
namespace buttonLayout {
inline constexpr int kIconLeftOfCaption = 0;
inline constexpr int kCaptionLeftOfIcon = 1;
inline constexpr int kIconAboveCaption = 2;
inline constexpr int kCentredOnEachOther = 3;
inline constexpr int kIconAtLeftEdge = 4;
inline constexpr int kCaptionAtLeftEdge = 5;
inline constexpr int kIconAtTop = 6;
}  // namespace buttonLayout

// Caption flags of a window host.
namespace caption {
inline constexpr int kIcon = 1;
inline constexpr int kTitle = 2;
inline constexpr int kClose = 4;
inline constexpr int kMaximize = 8;
inline constexpr int kMinimize = 16;
// Four further caption buttons, after the minimise button in this order.
inline constexpr int kExtra1 = 32;
inline constexpr int kExtra2 = 64;
inline constexpr int kExtra3 = 128;
inline constexpr int kExtra4 = 256;
inline constexpr int kExtraButtons = kExtra1 | kExtra2 | kExtra3 | kExtra4;
inline constexpr int kAllButtons = kClose | kMaximize | kMinimize | kExtraButtons;
inline constexpr int kDropShadow = 512;
inline constexpr int kStandard = 1024;
}  // namespace caption

// Input types of a text box.
namespace textinput {
inline constexpr int kNormal = 0;
inline constexpr int kReadOnly = 1;
inline constexpr int kPassword = 2;
inline constexpr int kInteger = 3;
inline constexpr int kDecimal = 4;
}  // namespace textinput

// Scroll-bar bits of a multi-line text box.
namespace textscroll {
inline constexpr int kHorizontal = 1;
inline constexpr int kVertical = 2;
inline constexpr int kBoth = kHorizontal | kVertical;
}  // namespace textscroll

// Frame styles of a window host. Any value but kSquare and kNone is rounded.
namespace frame {
inline constexpr int kSquare = 0;
inline constexpr int kNone = 1;
inline constexpr int kRounded = 7;
}  // namespace frame

// Where a window host draws its skin image.
namespace layout {
inline constexpr int kNatural = 0;  // at its natural size at the top-left
inline constexpr int kStretched = 1;
inline constexpr int kCentred = 2;
}  // namespace layout

// Modes of a window host's skin redraw.
namespace skin {
inline constexpr int kRenderOnly = -1;
inline constexpr int kPresent = 0;
inline constexpr int kCrossFade = 1;
}  // namespace skin

// Opening effects of showWindowAnimated.
namespace opening {
inline constexpr int kPlain = 0;  // shown at once
inline constexpr int kFadeIn = 1;
inline constexpr int kWipeFromBottomToo = 2;  // the same wipe as kWipeFromBottom
inline constexpr int kWipeFromLeft = 3;
inline constexpr int kWipeFromRight = 4;
inline constexpr int kWipeFromTop = 5;
inline constexpr int kWipeFromBottom = 6;
inline constexpr int kGrow = 7;  // from the centre
}  // namespace opening

// Close effects played on WM_CLOSE.
namespace closing {
inline constexpr int kNone = 0;
inline constexpr int kFadeOut = 1;
inline constexpr int kZoomOut = 2;
inline constexpr int kSlideLeft = 3;
inline constexpr int kSlideRight = 4;
inline constexpr int kSlideUp = 5;
inline constexpr int kSlideDown = 6;
inline constexpr int kShrink = 7;  // towards the centre
}  // namespace closing

// Window properties.
inline constexpr wchar_t kHostProperty[] = L"Ex_Wnd_Control";
// What kind of engine window it is (windowKind values), read by engineMessageHook.
inline constexpr wchar_t kFlagsProperty[] = L"Ex_Wnd_Flags";
// On popup-menu windows: the root menu window of the chain (a window handle).
inline constexpr wchar_t kMenuRootProperty[] = L"Ex_DirectUI_Host";
// On the root menu window: the element of the owner window that receives the command.
inline constexpr wchar_t kMenuTargetProperty[] = L"Ex_DirectUI_Event";
// On a menu window: the sub-menu window open from it (a window handle).
inline constexpr wchar_t kSubMenuProperty[] = L"Ex_DirectUI_Sub";
// On a menu window: its item element whose sub-menu is open.
inline constexpr wchar_t kActiveItemProperty[] = L"Ex_DirectUI_Act";
// On a message box: its style (icon and sound selector).
inline constexpr wchar_t kMessageBoxProperty[] = L"Ex_DirectUI_MsgBox";

// Values of kFlagsProperty.
namespace windowKind {
inline constexpr int kPopupMenu = 1;
inline constexpr int kClosesOnDeactivation = 2;
inline constexpr int kMessageBox = 3;
}  // namespace windowKind

// Menu item records: `state`, `kind` and `flags` values.
namespace menu {
inline constexpr int kStateDisabled = -1;
inline constexpr int kStateNormal = 0;
inline constexpr int kStateChecked = 4;
inline constexpr int kStateHidden = 5;
inline constexpr int kKindCommand = 0;
inline constexpr int kKindSeparator = 1;
inline constexpr int kKindSubMenu = 2;
// The chosen command goes to the owner window as WM_COMMAND; without it the
// item's callback is called.
inline constexpr int kFlagSendCommand = 1;
}  // namespace menu

// Command ids of the shared edit menu: the letters of the matching Ctrl
// shortcuts. They reach the element the menu was opened for as event::kCommand.
namespace editCommand {
inline constexpr int kCut = 'X';        // 88
inline constexpr int kCopy = 'C';       // 67
inline constexpr int kPaste = 'V';      // 86
inline constexpr int kSelectAll = 'A';  // 65
}  // namespace editCommand

// The registered class of the tooltip control every host owns.
inline constexpr wchar_t kTooltipClass[] = L"tooltips_class32";

}  // namespace ex
