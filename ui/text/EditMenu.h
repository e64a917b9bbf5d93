// The shared edit menu: one popup menu, built once at engine start-up, that
// every text input uses as its context menu. Its entries, in order: "剪切(&T)"
// (command 'X'), "复制(&C)" ('C'), "粘贴(&P)" ('V'), a separator and
// "全部选择(&A)" ('A'); each delivers its command as WM_COMMAND, so the element
// the menu was opened for receives event 0x111 with p1 = the command id
// (editCommand in EventCodes.h).
//
// A program on the engine registers the builder before starting the engine:
//     ex::setEditMenuBuilder(&ex::buildEditMenu);
//     ex::engineStartup(artwork);
#pragma once

#include "ui/core/Engine.h"
#include "ui/text/PopupMenu.h"

namespace ex {

// Positions of the entries, as itemState and itemText take them.
namespace editmenu {
inline constexpr int kCutItem = 1;
inline constexpr int kCopyItem = 2;
inline constexpr int kPasteItem = 3;
inline constexpr int kSeparatorItem = 4;
inline constexpr int kSelectAllItem = 5;
}  // namespace editmenu

// The engine's shared edit menu; empty until the builder ran.
Ex_PopupMenu& editMenu();

// Fills editMenu() with its five entries (any previous entries go). The
// engine-start-up hook for ex::setEditMenuBuilder.
void buildEditMenu(EngineGlobals& globals);

// Which entries can be chosen; the others are shown disabled.
struct EditMenuEntries {
    bool cut = true;
    bool copy = true;
    bool paste = true;
    bool selectAll = true;
};

// Shows the edit menu for `target` (a live element of a hosted window) at
// `screenPoint`, or at the pointer when the point is (0, 0), with the entries'
// enabled states set first; opened from the keyboard (the Apps key,
// Shift+F10), its first entry is highlighted. The target receives the keyboard focus, then the
// chosen command as event 0x111 (p1 = the command id, p2 = the target). Runs
// the menu's own message loop and returns when the menu is closed; the target
// may have been destroyed by then.
void showEditMenu(ElementHandle target,
                  POINT screenPoint,
                  const EditMenuEntries& enabled,
                  MenuOpening opening = MenuOpening::kPointer);

}  // namespace ex
