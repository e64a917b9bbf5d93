#include "ui/text/EditMenu.h"

#include "ui/core/EventCodes.h"
#include "ui/core/HostRecord.h"

namespace ex {

Ex_PopupMenu& editMenu() {
    // Lives until the process ends, like the engine's other globals.
    static Ex_PopupMenu menu;
    return menu;
}

void buildEditMenu(EngineGlobals&) {
    Ex_PopupMenu& edit = editMenu();
    edit.clearItems();
    edit.setAccessibleName(L"编辑");
    const auto command = [](int id) { return MenuItemOptions{.flags = menu::kFlagSendCommand, .commandId = id}; };
    edit.addItem("剪切(&T)", command(editCommand::kCut));
    edit.addItem("复制(&C)", command(editCommand::kCopy));
    edit.addItem("粘贴(&P)", command(editCommand::kPaste));
    edit.addItem("", {.kind = menu::kKindSeparator, .flags = menu::kFlagSendCommand});
    edit.addItem("全部选择(&A)", command(editCommand::kSelectAll));
}

void showEditMenu(ElementHandle target, POINT screenPoint, const EditMenuEntries& enabled, MenuOpening opening) {
    if (!target || !isLiveElement(target->fields.window, target))
        return;
    Ex_PopupMenu& edit = editMenu();
    const auto state = [](bool on) { return on ? menu::kStateNormal : menu::kStateDisabled; };
    edit.itemState(editmenu::kCutItem, state(enabled.cut));
    edit.itemState(editmenu::kCopyItem, state(enabled.copy));
    edit.itemState(editmenu::kPasteItem, state(enabled.paste));
    edit.itemState(editmenu::kSelectAllItem, state(enabled.selectAll));
    edit.popupAt(target->fields.window, screenPoint.x, screenPoint.y, target, opening);
}

}  // namespace ex
