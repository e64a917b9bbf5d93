// Popup menus, their item elements and the shared edit menu. Menus run their own message loop, so every
// test that opens one drives it from inside that loop (MenuDriver) and has a
// deadline that closes it should the test go wrong.
#include "tests/support/HostedWindow.h"
#include "tests/support/MenuDriver.h"
#include "tests/support/Pixels.h"
#include "ui/core/MenuItem.h"
#include "ui/text/EditMenu.h"
#include "ui/text/PopupMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace event = ex::event;
namespace menu = ex::menu;
using ex::ElementHandle;
using ex::Ex_PopupMenu;
using qn::test::HostedWindow;
using qn::test::MenuDriver;
using qn::test::near;
using qn::test::postClick;
using qn::test::ProbeElement;
using qn::test::rectOf;
using qn::test::rootMenu;

intptr_t h(ElementHandle e) {
    // Event parameters are plain integers, so an element has to be turned into one before it can
    // be compared with them.
    return reinterpret_cast<intptr_t>(e);
}

RECT workArea() {
    RECT area{};
    // The primary monitor's area without task bars, in screen coordinates. Its origin need not be
    // 0, 0, so tests place menus relative to its edges.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

RECT windowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The item elements of a menu window, top to bottom.
std::vector<ElementHandle> itemsOf(HWND menuWindow) {
    // A window without a host record gives an empty list, so steps that index the result run after
    // the menu is known to be ready.
    std::vector<ElementHandle> items;
    if (const ex::Ex_HostRecord* host = ex::hostOf(menuWindow)) {
        for (ElementHandle e = host->firstElement; e; e = e->fields.nextSibling)
            items.push_back(e);
    }
    return items;
}

// The client point in the middle of a menu's n-th element (from 0).
POINT middleOf(HWND menuWindow, size_t n) {
    const std::vector<ElementHandle> items = itemsOf(menuWindow);
    // Without such an element the point lies outside the client area, so a click there hits no
    // entry and the test fails at its deadline or its checks instead of reading past the list.
    if (n >= items.size())
        return {-100, -100};
    // For the second entry of a menu 120 wide, at 8, 30 and 104 x 22 in size, this gives 60, 41.
    const ex::ElementRect& r = items[n]->fields.rect;
    return {static_cast<LONG>(r.x + r.width / 2), static_cast<LONG>(r.y + r.height / 2)};
}

// A step that waits for the context menu and records its window.
MenuDriver::Step waitForRoot(HWND& root) {
    // Answering false makes the driver try the step again later, so this one waits until the
    // window is ready. The variable is captured by reference and must outlive the driver.
    return [&root] {
        root = rootMenu();
        return qn::test::menuReady(root);
    };
}

MenuDriver::Step clickItem(HWND& window, size_t n) {
    // The window is held by reference because its handle is still null when the list of steps is
    // built; an earlier step fills it in. The index is copied.
    return [&window, n] {
        const POINT p = middleOf(window, n);
        postClick(window, p.x, p.y);
        return true;
    };
}

MenuDriver::Step postKey(HWND& window, WPARAM key) {
    // Posted and not sent, so that the key passes through the menu's own message loop as typed
    // input would.
    return [&window, key] {
        PostMessageW(window, WM_KEYDOWN, key, 0);
        return true;
    };
}

// A menu of four entries and a separator, like the edit menu, whose window
// width does not depend on any font: commands call back into `chosen`.
Ex_PopupMenu fixedMenu(int minimumWidth, std::vector<int>* chosen) {
    Ex_PopupMenu m;
    m.setMinimumWidth(minimumWidth);
    // The ids equal the entries' positions counted from 1, with 0 marking the separator in fourth
    // place. Clicks count from 0, so clicking element 1 records 2 and clicking element 4 records
    // 5.
    for (int id : {1, 2, 3, 0, 5}) {
        if (id == 0) {
            m.addItem("", {.kind = menu::kKindSeparator});
            continue;
        }
        // The callback keeps the pointer, not the vector, so the vector has to outlive the menu
        // and any copies of it. A null pointer gives entries that record nothing.
        m.addItem("entry &" + std::to_string(id), {.callback = [chosen, id] {
                      if (chosen)
                          chosen->push_back(id);
                  }});
    }
    return m;
}

// Opens `m` at `at` and answers the rectangle its window had.
RECT openAndMeasure(Ex_PopupMenu m, POINT at) {
    RECT seen{};
    // The menu is passed by value, so the handler goes into this copy and not into the caller's
    // menu. Capturing locals by reference works because popupAt does not return until the menu has
    // closed.
    m.setInitHandler([&](HWND window, bool) {
        seen = windowRect(window);
        // The close is posted, so it is handled once the menu's loop runs and not in the middle of
        // the menu being set up.
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    // A driver without steps serves purely as the deadline. It has to exist before popupAt, which
    // blocks.
    MenuDriver guard;
    m.popupAt(nullptr, at.x, at.y);
    EXPECT_FALSE(guard.timedOut());
    return seen;
}

// ---- The shared edit menu --------------------------------------------------

TEST(EditMenu, BuiltAtStartUpWithFiveEntriesThatSendCommands) {
    Ex_PopupMenu& m = ex::editMenu();
    // An ASSERT, since the loop below reads five entries and would go past the end of a shorter
    // menu.
    ASSERT_EQ(m.itemCount(), 5);
    const struct {
        const char* caption;
        int kind;
        int commandId;
    } expected[] = {
        {"剪切(&T)", menu::kKindCommand, 88},     {"复制(&C)", menu::kKindCommand, 67},
        {"粘贴(&P)", menu::kKindCommand, 86},     {"", menu::kKindSeparator, 0},
        {"全部选择(&A)", menu::kKindCommand, 65},
    };
    for (int i = 1; i <= 5; ++i) {
        // Menu entries are numbered from 1, the table from 0.
        const auto& e = expected[i - 1];
        EXPECT_EQ(m.itemText(i), e.caption) << i;
        EXPECT_EQ(m.itemAt(i).kind, e.kind) << i;
        EXPECT_EQ(m.itemAt(i).commandId, e.commandId) << i;
        // The separator carries the send-command flag as well, although it has no command to send.
        EXPECT_EQ(m.itemAt(i).flags, menu::kFlagSendCommand) << i;
    }
}

TEST(EditMenu, Is107PixelsHighWithItsEntriesStacked) {
    HostedWindow owner;
    ProbeElement probe;
    probe.create(owner.window, rectOf(10, 10, 80, 24), 9, {.visible = 1});
    HWND root = nullptr;
    RECT seen{};
    std::vector<ex::ElementRect> rects;
    // The layout is read inside the second step because the window is gone by the time
    // showEditMenu returns. That step then closes the menu, which lets the call return.
    MenuDriver driver({waitForRoot(root), [&] {
                           seen = windowRect(root);
                           for (ElementHandle e : itemsOf(root))
                               rects.push_back(e->fields.rect);
                           PostMessageW(root, WM_CLOSE, 0, 0);
                           return true;
                       }});
    ex::showEditMenu(&probe, {200, 150}, {});
    ASSERT_FALSE(driver.timedOut());
    // 8 pixels of padding, four entries of 22, a separator of 3 and 8 more of padding: 8 + 88 + 3
    // + 8 = 107.
    EXPECT_EQ(seen.bottom - seen.top, 107);
    EXPECT_EQ(seen.left, 200);
    EXPECT_EQ(seen.top, 150);
    const int width = seen.right - seen.left;
    // The edit menu's width follows its captions and thus the font, so just the lower limit of 50
    // is checked and the entries are compared with the width found.
    EXPECT_GE(width, 50);
    ASSERT_EQ(rects.size(), 5u);
    // Each top is the previous one plus that row's height: 52 + 22 = 74 for the separator, then 74
    // + 3 = 77 for the last entry, which ends at 99.
    const float tops[] = {8, 30, 52, 74, 77};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rects[i].y, tops[i]) << i;
        // The separator starts after the icon column and runs slightly further right than the
        // entries. In a menu 120 wide it covers 33 to 113, an entry 8 to 112.
        const bool separator = i == 3;
        EXPECT_EQ(rects[i].x, separator ? 33 : 8) << i;
        EXPECT_EQ(rects[i].width, separator ? width - 40 : width - 16) << i;
        EXPECT_EQ(rects[i].height, separator ? 3 : 22) << i;
    }
}

TEST(EditMenu, AChosenEntryReachesTheRightClickedElementAsCommand) {
    HostedWindow owner;
    ProbeElement other;
    ProbeElement probe;
    other.create(owner.window, rectOf(0, 0, 10, 10), 9, {.visible = 1});
    probe.create(owner.window, rectOf(20, 20, 100, 30), 9, {.visible = 1});
    // The focus starts on a different element, so that finding it on the probe afterwards shows
    // that opening the menu moved it.
    owner.host.setFocusElement(&other, ex::FocusCues::kHidden);
    // Like a text box: the right button's release opens the edit menu.
    probe.setHandler(event::kRightUp, [](const ex::HandlerArgs& args) {
        // The menu's loop runs inside this handler, so the call that delivers the button release
        // does not return until the menu has closed.
        ex::showEditMenu(args.element, {300, 200}, {});
    });
    HWND root = nullptr;
    MenuDriver driver({waitForRoot(root), clickItem(root, 1)});
    // The point 40, 30 lies in the probe, which covers 20 to 120 by 20 to 50, and outside the
    // other element.
    owner.mouse(WM_RBUTTONDOWN, 40, 30);
    owner.mouse(WM_RBUTTONUP, 40, 30);
    ASSERT_FALSE(driver.timedOut());
    EXPECT_TRUE(driver.finished());
    EXPECT_FALSE(IsWindow(root)) << "choosing closes the menu";

    const auto commands = probe.eventsOf(event::kCommand);
    // Exactly one command: neither a repeat nor a second one sent by another path may appear.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].p1, ex::editCommand::kCopy);
    EXPECT_EQ(commands[0].p2, h(&probe)) << "the element the menu was opened for";
    EXPECT_EQ(owner.host.focusElement, &probe) << "it was given the focus when the menu opened";
    EXPECT_FALSE(other.received(event::kCommand));
}

TEST(EditMenu, DisabledEntriesIgnoreClicksAndAccessKeysWhileEnabledOnesWork) {
    HostedWindow owner;
    ProbeElement probe;
    probe.create(owner.window, rectOf(20, 20, 100, 30), 9, {.visible = 1});
    HWND root = nullptr;
    std::vector<int> disabled;
    // The -1 tells a step that was never reached apart from one that found the menu closed, which
    // gives 0.
    int openAfterDisabledInput = -1;
    int ticks = 0;
    MenuDriver driver({waitForRoot(root),
                       [&] {
                           // Collected while the menu is open, as the item elements do not outlive
                           // its window.
                           for (ElementHandle e : itemsOf(root))
                               disabled.push_back(e->fields.disabled);
                           return true;
                       },
                       clickItem(root, 0), postKey(root, 'T'), postKey(root, 'P'),
                       [&] {
                           // A few ticks for the posted input to be handled.
                           if (++ticks < 5)
                               return false;
                           // Still inside the loop, before the last key is posted: that key closes
                           // the menu, and the answer would then be lost.
                           openAfterDisabledInput = IsWindow(root) ? 1 : 0;
                           return true;
                       },
                       postKey(root, 'A')});
    ex::showEditMenu(&probe, {200, 150}, {.cut = false, .copy = true, .paste = false, .selectAll = true});
    ASSERT_FALSE(driver.timedOut());
    // Cut and paste are disabled, as asked for below the steps; the separator counts as enabled
    // even though it takes no input.
    EXPECT_EQ(disabled, (std::vector<int>{1, 0, 1, 0, 0}));
    EXPECT_EQ(openAfterDisabledInput, 1) << "disabled entries closed the menu";
    const auto commands = probe.eventsOf(event::kCommand);
    // The click on cut and the keys T and P came first, so a single command proves that they
    // produced none.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].p1, ex::editCommand::kSelectAll) << "a typed access key picks its entry";
    // The entries of the shared menu keep the state from this showing after it has closed, and
    // they are numbered from 1 here.
    EXPECT_EQ(ex::editMenu().itemState(1), menu::kStateDisabled);
    EXPECT_EQ(ex::editMenu().itemState(2), menu::kStateNormal);
}

TEST(EditMenu, OnlyTypedCharactersPickEntriesNotTheCodesOfOtherKeys) {
    // F1, F5 and the number pad's 1 and 3 have the key codes of the letters
    // p, t, a and c: none of them may paste, cut, select or copy.
    HostedWindow owner;
    ProbeElement probe;
    probe.create(owner.window, rectOf(20, 20, 100, 30), 9, {.visible = 1});
    HWND root = nullptr;
    int openAfterOtherKeys = -1;
    int ticks = 0;
    // For example, VK_F1 is 0x70, the code of a lower-case p, and VK_NUMPAD1 is 0x61, that of a.
    // All four entries are enabled below, so a match on key codes would be seen as a command.
    MenuDriver driver({waitForRoot(root), postKey(root, VK_F1), postKey(root, VK_F5), postKey(root, VK_NUMPAD1),
                       postKey(root, VK_NUMPAD3),
                       [&] {
                           if (++ticks < 5)
                               return false;
                           // Taken after five calls of this step, which gives the loop time to
                           // handle the four posted keys.
                           openAfterOtherKeys = IsWindow(root) ? 1 : 0;
                           return true;
                       },
                       [&] {
                           // The character is posted directly, without a key press. It is lower
                           // case while the caption has a capital C, so access keys match without
                           // regard to case.
                           PostMessageW(root, WM_CHAR, 'c', 0);
                           return true;
                       }});
    ex::showEditMenu(&probe, {200, 150}, {.cut = true, .copy = true, .paste = true, .selectAll = true});
    ASSERT_FALSE(driver.timedOut());
    EXPECT_EQ(openAfterOtherKeys, 1) << "a key without a character chose an entry";
    const auto commands = probe.eventsOf(event::kCommand);
    // One command in total, so none of the four keys before it sent one either.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].p1, ex::editCommand::kCopy) << "the typed character picks its entry";
    EXPECT_FALSE(IsWindow(root));
}

TEST(EditMenu, EscClosesItWithoutACommand) {
    HostedWindow owner;
    ProbeElement probe;
    probe.create(owner.window, rectOf(20, 20, 100, 30), 9, {.visible = 1});
    HWND root = nullptr;
    MenuDriver driver({waitForRoot(root), postKey(root, VK_ESCAPE)});
    ex::showEditMenu(&probe, {200, 150}, {});
    ASSERT_FALSE(driver.timedOut());
    // Finished means that the steps ran to the end: the menu was seen open and the key was posted,
    // so it did not close for some earlier reason.
    EXPECT_TRUE(driver.finished());
    EXPECT_FALSE(IsWindow(root));
    EXPECT_FALSE(probe.received(event::kCommand));
    // Looks at menu windows of all kinds, so that one left behind out of sight would be found too.
    EXPECT_TRUE(qn::test::menuWindows(qn::test::MenuWindows::kAll).empty());
}

TEST(PopupMenuLoop, AQuitWhileAMenuIsOpenClosesItAndStaysQueuedForTheLoopsOutside) {
    for (const bool inSubMenu : {false, true}) {
        SCOPED_TRACE(inSubMenu ? "sub-menu" : "menu");
        // The entry holds its sub-menu through a shared pointer, so both the test and the menu
        // keep it alive.
        auto sub = std::make_shared<Ex_PopupMenu>(fixedMenu(100, nullptr));
        Ex_PopupMenu m = fixedMenu(120, nullptr);
        m.addItem("more", {.kind = menu::kKindSubMenu, .subMenu = sub});
        HWND root = nullptr;
        HWND child = nullptr;
        std::vector<MenuDriver::Step> steps{waitForRoot(root)};
        if (inSubMenu) {
            // fixedMenu adds five elements, 0 to 4, so the entry added after them is element 5.
            steps.push_back(clickItem(root, 5));
            steps.push_back([&] {
                child = qn::test::subMenuOf(root);
                return qn::test::menuReady(child);
            });
        }
        steps.push_back([] {
            // Runs within the menu's loop on the same thread, so the quit reaches that loop first.
            // The 7 is there to be recognised again in wParam.
            PostQuitMessage(7);
            return true;
        });
        MenuDriver driver(std::move(steps));
        m.popupAt(nullptr, 200, 150);
        ASSERT_FALSE(driver.timedOut());
        EXPECT_TRUE(driver.finished());
        EXPECT_FALSE(IsWindow(root));
        // In the round without a sub-menu the handle is still null, and the first half of the
        // condition covers that.
        EXPECT_FALSE(child && IsWindow(child));
        MSG quit;
        // PM_REMOVE matters as much as the check: a WM_QUIT left in the queue would end the menu
        // of the next round, or of a later test, as soon as it opened.
        ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT stays queued";
        EXPECT_EQ(quit.wParam, 7u);
    }
}

// ---- Size and placement -----------------------------------------------------

TEST(PopupMenuSize, MinimumWidthsBelow50CountAs50AndHiddenEntriesTakeNoRoom) {
    struct Case {
        int minimumWidth;
        bool subMenuEntry;
        int width;
    };
    // A minimum of 20 is first raised to 50, and an entry with a sub-menu then adds 15, which
    // gives 65.
    for (const Case c : {Case{20, false, 50}, Case{1, false, 50}, Case{49, false, 50}, Case{50, false, 50},
                         Case{120, false, 120}, Case{20, true, 65}}) {
        Ex_PopupMenu m = fixedMenu(c.minimumWidth, nullptr);
        if (c.subMenuEntry)
            m.addItem("more", {.kind = menu::kKindSubMenu, .subMenu = std::make_shared<Ex_PopupMenu>()});
        const RECT r = openAndMeasure(m, {100, 100});
        EXPECT_EQ(r.right - r.left, c.width) << "minimum width " << c.minimumWidth << ", sub-menu " << c.subMenuEntry;
        // The additional entry is one more row of 22 pixels: 107 + 22 = 129.
        EXPECT_EQ(r.bottom - r.top, c.subMenuEntry ? 129 : 107);
    }

    Ex_PopupMenu m = fixedMenu(60, nullptr);
    // States are set by position from 1, so hiding 2 and 4 leaves entries 1, 3 and 5.
    m.itemState(2, menu::kStateHidden);
    m.itemState(4, menu::kStateHidden);  // the separator
    m.itemState(3, menu::kStateDisabled);
    std::vector<ex::ElementRect> rects;
    std::vector<int> disabled;
    RECT seen{};
    // Elements are already in place when the handler is called, with their final rectangles, so
    // the layout can be read here without waiting.
    m.setInitHandler([&](HWND window, bool) {
        seen = windowRect(window);
        for (ElementHandle e : itemsOf(window)) {
            rects.push_back(e->fields.rect);
            disabled.push_back(e->fields.disabled);
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    MenuDriver guard;
    m.popupAt(nullptr, 100, 100);
    ASSERT_FALSE(guard.timedOut());
    // Three rows of 22 and 8 pixels of padding at the top and bottom, 82 in all: neither the
    // hidden entry nor the hidden separator leaves a gap.
    EXPECT_EQ(seen.bottom - seen.top, 3 * 22 + 16);
    // Hidden entries get no element at all, so an index into the elements is not the entry's
    // number as soon as something is hidden.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[1].y, 30);
    EXPECT_EQ(rects[2].y, 52);
    // The disabled entry was number 3 in the menu and is now the second element.
    EXPECT_EQ(disabled, (std::vector<int>{0, 1, 0}));
}

TEST(PopupMenuSize, CaptionsAreMeasuredOnlyWithoutAMinimumWidth) {
    // A null window gives the device context of the screen, so captions can be measured without
    // opening a menu.
    ex::WindowDC screen(nullptr);
    ex::MenuItem shortItem;
    shortItem.caption = L"ab";
    ex::MenuItem longItem;
    longItem.caption = L"a much longer caption than that";
    const SIZE shortSize = ex::measureMenu({shortItem}, 0, screen.get());
    const SIZE longSize = ex::measureMenu({shortItem, longItem}, 0, screen.get());
    EXPECT_GT(shortSize.cx, 50);
    EXPECT_GT(longSize.cx, shortSize.cx);
    // The height depends on the number of rows and not on the captions: 2 * 22 + 16 = 60.
    EXPECT_EQ(longSize.cy, 2 * 22 + 16);
    // Any minimum width switches the measuring off. The long caption would need more, yet 30
    // counts as 50 and that is the result.
    EXPECT_EQ(ex::measureMenu({shortItem, longItem}, 30, screen.get()).cx, 50);
    // With no entries just the padding is left, 8 above and 8 below.
    EXPECT_EQ(ex::measureMenu({}, 0, screen.get()).cy, 16);
}

TEST(PopupMenuPlacement, ContextMenusStayClearOfTheRightAndBottomEdges) {
    const RECT work{0, 0, 800, 600};
    const SIZE size{100, 107};
    struct Case {
        POINT at;
        POINT expected;
    };
    // Horizontally 5 pixels may hang over the edge: 706 + 100 - 5 = 801 does not fit, so the menu
    // moves left by its width to 606. Vertically there is no such allowance: 494 + 107 = 601 does
    // not fit, and the menu opens upwards at 494 - 107 + 5 = 392. The last case fails in both
    // directions, and each is handled on its own.
    const Case cases[] = {
        {{300, 200}, {300, 200}}, {{705, 200}, {705, 200}},  // 705 + 100 - 5 = 800: still fits
        {{706, 200}, {606, 200}}, {{300, 493}, {300, 493}},  // 493 + 107 = 600: fits
        {{300, 494}, {300, 392}}, {{790, 590}, {690, 488}},
    };
    for (const Case& c : cases) {
        const ex::MenuPlacement p = ex::placeContextMenu(c.at, size, work);
        EXPECT_EQ(p.x, c.expected.x) << c.at.x << "," << c.at.y;
        EXPECT_EQ(p.y, c.expected.y) << c.at.x << "," << c.at.y;
    }
    // A work area that does not start at the origin (a task bar on the left).
    const ex::MenuPlacement shifted = ex::placeContextMenu({850, 100}, size, {100, 0, 900, 600});
    // 850 + 100 - 5 = 945 is past the right edge at 900, so the menu starts at 850 - 100 = 750.
    // The edge itself counts, not the width of the area, which is 800.
    EXPECT_EQ(shifted.x, 750);
}

TEST(PopupMenuPlacement, SubMenusOpenBesideTheirEntryAndFlipNearTheRightEdge) {
    const RECT work{0, 0, 800, 600};
    const ex::ElementRect entry{8, 30, 84, 22};
    const SIZE size{100, 60};
    struct Case {
        RECT parent;
        int x, y;
        bool flipped;
    };
    // On the right a sub-menu overlaps its parent by 10 pixels, 200 - 10 = 190, and its top is the
    // entry's less 7: 100 + 30 - 7 = 123. On the left the overlap is the same: 620 - 100 + 10 =
    // 530. In the last case the entry ends at 540 + 30 + 22 = 592, so the top becomes 592 - 60 + 7
    // = 539.
    const Case cases[] = {
        {{100, 100, 200, 207}, 190, 123, false},
        {{600, 100, 700, 207}, 690, 123, false},  // 690 + 100 - 5 = 785
        {{620, 100, 720, 207}, 530, 123, true},   // 710 + 95 > 800: opens on the left
        {{100, 540, 200, 647}, 190, 539, false},  // 563 + 60 > 600: level with the entry's bottom
    };
    for (const Case& c : cases) {
        const ex::MenuPlacement p = ex::placeSubMenu(c.parent, entry, size, work);
        EXPECT_EQ(p.x, c.x) << c.parent.left << "," << c.parent.top;
        EXPECT_EQ(p.y, c.y) << c.parent.left << "," << c.parent.top;
        // The flag reports a change of side. Moving up at the bottom edge does not set it, as the
        // last case shows.
        EXPECT_EQ(p.flipped, c.flipped) << c.parent.left << "," << c.parent.top;
    }
}

TEST(PopupMenuPlacement, RealMenusOpenLeftNearTheRightEdgeAndUpNearTheBottom) {
    const RECT work = workArea();
    struct Case {
        const char* what;
        POINT at;
        POINT expected;
    };
    // The same rules as for placeContextMenu, now with real windows and the screen's own work
    // area. The menu is 120 x 107, so a point 20 pixels from the bottom gives a top of bottom - 20
    // - 107 + 5, which is bottom - 122.
    const Case cases[] = {
        {"inside", {work.left + 100, work.top + 100}, {work.left + 100, work.top + 100}},
        {"right edge", {work.right - 20, work.top + 100}, {work.right - 20 - 120, work.top + 100}},
        {"bottom edge", {work.left + 100, work.bottom - 20}, {work.left + 100, work.bottom - 20 - 107 + 5}},
        {"corner", {work.right - 20, work.bottom - 20}, {work.right - 140, work.bottom - 122}},
    };
    for (const Case& c : cases) {
        const RECT r = openAndMeasure(fixedMenu(120, nullptr), c.at);
        EXPECT_EQ(r.left, c.expected.x) << c.what;
        EXPECT_EQ(r.top, c.expected.y) << c.what;
        // Confirms the width that the expected positions are based on; with another one the
        // right-edge cases would fail for a misleading reason.
        EXPECT_EQ(r.right - r.left, 120) << c.what;
    }
}

// ---- Choosing entries ----------------------------------------------------

TEST(PopupMenuChoice, CallbackEntriesRunOnceAndSeparatorsIgnoreClicks) {
    std::vector<int> chosen;
    Ex_PopupMenu m = fixedMenu(120, &chosen);
    HWND root = nullptr;
    int ticks = 0;
    bool openAfterSeparator = false;
    // Element 3 is the separator. It is clicked first, so that the later click on an entry also
    // shows the menu still takes input.
    MenuDriver driver({waitForRoot(root), clickItem(root, 3),
                       [&] {
                           if (++ticks < 5)
                               return false;
                           // Checks visibility as well, since a menu could be hidden before its
                           // window is destroyed.
                           openAfterSeparator = IsWindow(root) && IsWindowVisible(root);
                           return true;
                       },
                       clickItem(root, 1)});
    m.popupAt(nullptr, 100, 100);
    ASSERT_FALSE(driver.timedOut());
    EXPECT_TRUE(openAfterSeparator);
    // Element 1 carries the id 2. A single value shows both that the separator ran nothing and
    // that the callback ran once.
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    EXPECT_FALSE(IsWindow(root));
}

TEST(PopupMenuChoice, TheMenuObjectMayGoAwayWhileItsWindowIsOpen) {
    std::vector<int> chosen;
    auto m = std::make_unique<Ex_PopupMenu>(fixedMenu(120, &chosen));
    HWND root = nullptr;
    // Calling through m after the reset would not be possible, so the call uses a plain pointer
    // taken beforehand. It dangles once the step has run and must not be used after popupAt
    // returns.
    Ex_PopupMenu* raw = m.get();
    MenuDriver driver({waitForRoot(root),
                       [&] {
                           m.reset();  // destroys the object whose popupAt is running
                           return true;
                       },
                       clickItem(root, 4)});
    raw->popupAt(nullptr, 100, 100);
    ASSERT_FALSE(driver.timedOut());
    // The entry is clicked after the object is gone, so the open menu must itself keep alive the
    // entries and callbacks it needs.
    EXPECT_EQ(chosen, (std::vector<int>{5}));
}

// Opens `m` with a sub-menu under its first entry, clicks that entry and
// then the sub-menu's first entry; answers the two windows' rectangles.
struct CascadeResult {
    RECT root{};
    RECT sub{};
    bool subClosedWithRoot = false;
};
CascadeResult openCascade(POINT at, std::vector<int>& chosen) {
    // Both menus write into the same vector: the sub-menu's entries add their ids from 1 to 5, the
    // plain root entry adds -1. A click that lands in the wrong window is thus told apart from the
    // right one.
    auto sub = std::make_shared<Ex_PopupMenu>(fixedMenu(100, &chosen));
    Ex_PopupMenu m;
    m.setMinimumWidth(120);
    m.addItem("&open", {.kind = menu::kKindSubMenu, .subMenu = sub});
    m.addItem("close", {.callback = [&chosen] { chosen.push_back(-1); }});
    HWND root = nullptr;
    HWND subWindow = nullptr;
    CascadeResult result;
    MenuDriver driver({waitForRoot(root), clickItem(root, 0),
                       [&] {
                           // Looked up again on each try, because the sub-menu's window appears
                           // some time after the click. The next step sees the handle through its
                           // reference.
                           subWindow = qn::test::subMenuOf(root);
                           if (!qn::test::menuReady(subWindow))
                               return false;
                           // Both rectangles have to be taken now, as choosing an entry in the
                           // next step closes both windows.
                           result.root = windowRect(root);
                           result.sub = windowRect(subWindow);
                           return true;
                       },
                       clickItem(subWindow, 0)});
    m.popupAt(nullptr, at.x, at.y);
    EXPECT_FALSE(driver.timedOut());
    // Checked after popupAt has returned, so it shows that no window outlives the call.
    result.subClosedWithRoot = !IsWindow(root) && !IsWindow(subWindow);
    return result;
}

TEST(PopupMenuCascade, AClickOpensTheSubMenuBesideItsEntryAndItsChoiceClosesTheChain) {
    std::vector<int> chosen;
    const CascadeResult r = openCascade({100, 100}, chosen);
    EXPECT_EQ(r.sub.left, r.root.right - 10);
    // The first entry starts 8 pixels below the menu's top and the sub-menu opens 7 above the
    // entry. Its own padding of 8 then brings its first entry almost level.
    EXPECT_EQ(r.sub.top, r.root.top + 8 - 7) << "level with the entry";
    EXPECT_EQ(r.sub.right - r.sub.left, 100);
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_TRUE(r.subClosedWithRoot);
}

TEST(PopupMenuCascade, NearTheRightEdgeTheSubMenuOpensOnTheLeft) {
    const RECT work = workArea();
    std::vector<int> chosen;
    // The root is at least 120 wide, so its right edge is at most 10 pixels from that of the work
    // area, and a sub-menu of 100 has no room there.
    const CascadeResult r = openCascade({work.right - 130, work.top + 100}, chosen);
    EXPECT_EQ(r.root.left, work.right - 130) << "the root itself still fits";
    // Opened on the left, the sub-menu ends 10 pixels inside the root's left edge, the same
    // overlap as on the right.
    EXPECT_EQ(r.sub.left, r.root.left - 100 + 10);
    EXPECT_EQ(chosen, (std::vector<int>{1}));
}

TEST(PopupMenuCascade, HoveringASubMenuEntryOpensItsSubMenuAfterADelay) {
    auto sub = std::make_shared<Ex_PopupMenu>(fixedMenu(100, nullptr));
    Ex_PopupMenu m;
    m.setMinimumWidth(120);
    m.addItem("&open", {.kind = menu::kKindSubMenu, .subMenu = sub});
    HWND root = nullptr;
    HWND subWindow = nullptr;
    bool highlighted = false;
    MenuDriver driver({waitForRoot(root),
                       [&] {
                           const POINT p = middleOf(root, 0);
                           // A move without any button press, so nothing but the hover delay can
                           // open the sub-menu. The next step polls for the window and does not
                           // assume a length for the delay.
                           PostMessageW(root, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
                           return true;
                       },
                       [&] {
                           subWindow = qn::test::subMenuOf(root);
                           if (!qn::test::menuReady(subWindow))
                               return false;
                           const ex::Ex_HostRecord* host = ex::hostOf(root);
                           // The pointer was over the same entry, so the focus element is asked
                           // for and not the hot one: an open sub-menu marks its entry through the
                           // focus.
                           highlighted = host && host->focusElement == itemsOf(root)[0];
                           return true;
                       },
                       postKey(subWindow, VK_ESCAPE), [&] { return !IsWindow(subWindow); }, postKey(root, VK_ESCAPE)});
    m.popupAt(nullptr, 100, 100);
    ASSERT_FALSE(driver.timedOut());
    // The steps include waiting for the sub-menu to vanish after the first Esc and sending a
    // second one to the root, so finishing them shows that Esc closes one level at a time.
    EXPECT_TRUE(driver.finished());
    EXPECT_TRUE(highlighted) << "the entry whose sub-menu is open keeps the highlight";
}

TEST(PopupMenuCascade, ADisabledEntryOfASubMenuIsShownDimmed) {
    // Both entries show the check mark: one as its checked state, the other,
    // disabled, as its icon.
    const ex::ImageBytes mark = ex::engine().artwork.checkMark;
    // Three ways to show the same mark: checked and enabled, disabled by its state from the start,
    // and disabled on the element after it was made. The last two must end up equally dim.
    auto sub = std::make_shared<Ex_PopupMenu>();
    sub->setMinimumWidth(100);
    sub->addItem("on", {.state = menu::kStateChecked});
    sub->addItem("off", {.icon = {mark.begin(), mark.end()}, .state = menu::kStateDisabled});
    sub->addItem("later off", {.icon = {mark.begin(), mark.end()}});
    // Disabled once the items exist, before the menu is shown.
    sub->setInitHandler([](HWND window, bool) { itemsOf(window)[2]->disabled(1); });
    Ex_PopupMenu m;
    m.setMinimumWidth(120);
    m.addItem("&open", {.kind = menu::kKindSubMenu, .subMenu = sub});
    HWND root = nullptr;
    int darkestEnabled = -1;
    int darkestDisabled = -1;
    int darkestDisabledLater = -1;
    // The darkest green of the check mark in an entry's icon column, as the
    // back buffer shows it after the opening effect.
    const auto darkestCheck = [](HWND window, ElementHandle item) {
        // GDI may hold drawing calls back in a batch. Without the flush the pixels read from
        // memory could be older than what has been drawn.
        GdiFlush();
        const ex::Ex_HostRecord* host = ex::hostOf(window);
        const ex::ElementRect& r = item->fields.rect;
        // Starts from the lightest value, so a column without any mark gives 255 on a white panel.
        // The area searched is 20 x 20 pixels, starting 2 to the right of and 1 below the entry's
        // corner.
        int darkest = 255;
        for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y) + 21; ++y)
            for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.x) + 22; ++x)
                darkest = std::min(darkest, static_cast<int>((host->backBuffer.pixel(x, y) >> 8) & 0xFF));
        return darkest;
    };
    MenuDriver driver({waitForRoot(root), clickItem(root, 0), [&] {
                           HWND subWindow = qn::test::subMenuOf(root);
                           if (!qn::test::menuReady(subWindow))
                               return false;
                           // Read while the sub-menu is open, since its host record and back
                           // buffer go with the window.
                           darkestEnabled = darkestCheck(subWindow, itemsOf(subWindow)[0]);
                           darkestDisabled = darkestCheck(subWindow, itemsOf(subWindow)[1]);
                           darkestDisabledLater = darkestCheck(subWindow, itemsOf(subWindow)[2]);
                           PostMessageW(root, WM_CLOSE, 0, 0);
                           return true;
                       }});
    m.popupAt(nullptr, 100, 100);
    ASSERT_FALSE(driver.timedOut());
    EXPECT_LT(darkestEnabled, 128);
    // Half opacity moves a value halfway to white: 100 becomes about 178. As the enabled mark is
    // below 128, the gain is more than 63, well beyond the margin of 40.
    EXPECT_GT(darkestDisabled, darkestEnabled + 40) << "drawn at half opacity over the white panel";
    EXPECT_GT(darkestDisabledLater, darkestEnabled + 40);
}

TEST(PopupMenuCascade, TheSubMenuStaysWhileThePointerIsOnItAndClosesForAPlainEntry) {
    auto sub = std::make_shared<Ex_PopupMenu>(fixedMenu(100, nullptr));
    Ex_PopupMenu m;
    m.setMinimumWidth(120);
    m.addItem("&open", {.kind = menu::kKindSubMenu, .subMenu = sub});
    m.addItem("plain");
    HWND root = nullptr;
    HWND subWindow = nullptr;
    bool keptOpen = false;
    bool closedAlone = false;
    // A window that has closed has no host record, and the null answer lets a step compare without
    // a check of its own.
    const auto focusOf = [](HWND window) {
        const ex::Ex_HostRecord* host = ex::hostOf(window);
        return host ? host->focusElement : nullptr;
    };
    // Moves the real pointer and also posts the message. The menu compares with the pointer's
    // position on the screen, so a message by itself would describe a place where the pointer is
    // not.
    const auto moveTo = [](HWND window, POINT client) {
        POINT screen = client;
        ClientToScreen(window, &screen);
        SetCursorPos(screen.x, screen.y);
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    };
    MenuDriver driver({waitForRoot(root), clickItem(root, 0),
                       [&] {
                           subWindow = qn::test::subMenuOf(root);
                           if (!qn::test::menuReady(subWindow))
                               return false;
                           // Entering the plain entry takes the highlight from the sub-menu
                           // entry; the pointer itself rests on the sub-menu.
                           const RECT r = windowRect(subWindow);
                           // Here pointer and message disagree on purpose: the message enters the
                           // plain entry of the root while the pointer is over the middle of the
                           // sub-menu.
                           SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                           const POINT p = middleOf(root, 1);
                           PostMessageW(root, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
                           return true;
                       },
                       [&] {
                           // The plain entry's delay ran out: the pointer is on the
                           // sub-menu, so it stays and its entry gets the highlight back.
                           if (focusOf(root) != itemsOf(root)[0])
                               return false;
                           keptOpen = IsWindow(subWindow) && IsWindowVisible(subWindow);
                           // The point 2, 2 is in the padding, before the entries begin at 8.
                           // Leaving the entry first makes the second move a new entry into it,
                           // which starts its delay again, this time with the pointer really
                           // there.
                           moveTo(root, {2, 2});
                           moveTo(root, middleOf(root, 1));
                           return true;
                       },
                       [&] {
                           if (IsWindow(subWindow))
                               return false;
                           // The root must survive its sub-menu, and the last step then needs it
                           // open to receive Esc.
                           closedAlone = IsWindow(root) && IsWindowVisible(root);
                           return true;
                       },
                       postKey(root, VK_ESCAPE)});
    m.popupAt(nullptr, 100, 100);
    ASSERT_FALSE(driver.timedOut());
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(closedAlone) << "only the sub-menu closes";
}

// ---- The item element -------------------------------------------------------

// Colours read back from a surface may differ by rounding in the last bit or two.
constexpr int kReadBackTolerance = 2;

// The item sits at 10, 10 in a window of 200 x 100. Mouse positions in the tests are window
// coordinates and so 10 larger than the item's: 60, 20 is the item's 50, 10.
struct ItemFixture {
    explicit ItemFixture(ex::MenuItem record, int width = 100, int height = 22) : w({}, 200, 100) {
        created = item.create(w.window, 10, 10, width, height, record);
    }
    // Takes coordinates within the item and reads the item's own surface, so the window's
    // background plays no part.
    ARGB at(int x, int y) const { return qn::test::surfacePixel(item, x, y); }
    // Members are destroyed in reverse order of declaration, so with the window first the item
    // goes away before the window it lives in.
    HostedWindow w;
    ex::Element<ex::Ex_MenuItem> item;
    ElementHandle created = nullptr;
};

ex::MenuItem plainRecord(const wchar_t* caption) {
    ex::MenuItem record;
    record.caption = caption;
    return record;
}

// The highlighted entry of a menu window: the one the keys move, else the
// one under the pointer.
ElementHandle highlightedIn(HWND menuWindow) {
    const ex::Ex_HostRecord* host = ex::hostOf(menuWindow);
    if (!host)
        return nullptr;
    // The focus comes first, because keys can move the highlight away while the pointer still
    // rests on another entry.
    return host->focusElement ? host->focusElement : host->hotElement;
}

MenuDriver::Step highlightIs(HWND& window, size_t n, std::vector<size_t>& seen) {
    // Waits until the n-th element has the highlight and then notes it. As the step succeeds once,
    // each expected stop appears a single time in the list, in the order reached.
    return [&window, n, &seen] {
        const std::vector<ElementHandle> items = itemsOf(window);
        if (n >= items.size() || highlightedIn(window) != items[n])
            return false;
        seen.push_back(n);
        return true;
    };
}

TEST(PopupMenuKeys, TheArrowsWalkTheEntriesPastSeparatorsRoundAgainAndEnterChooses) {
    std::vector<int> chosen;
    Ex_PopupMenu m = fixedMenu(100, &chosen);
    HWND root = nullptr;
    std::vector<size_t> seen;
    // Entries 0, 1, 2, the separator at 3, then 4.
    MenuDriver driver({waitForRoot(root), postKey(root, VK_DOWN), highlightIs(root, 0, seen), postKey(root, VK_DOWN),
                       highlightIs(root, 1, seen), postKey(root, VK_DOWN), highlightIs(root, 2, seen),
                       postKey(root, VK_DOWN), highlightIs(root, 4, seen), postKey(root, VK_DOWN),
                       highlightIs(root, 0, seen), postKey(root, VK_UP), highlightIs(root, 4, seen),
                       postKey(root, VK_UP), highlightIs(root, 2, seen), postKey(root, VK_RETURN)});
    m.popupAt(nullptr, 100, 100);
    ASSERT_FALSE(driver.timedOut());
    // Down from the last entry wraps to 0 and Up from 0 wraps to 4. The separator at 3 is passed
    // over in both directions: 2 to 4 going down and 4 to 2 going up.
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2, 4, 0, 4, 2}));
    // Enter picks element 2, whose id is 3.
    EXPECT_EQ(chosen, (std::vector<int>{3}));
}

// The system also sends WM_MOUSEMOVE when a window changes under a pointer
// that stays put (this Wine after keys, once the pointer rests on the menu;
// the test posts such moves itself as well): they leave the highlight where
// the keys put it, and a move to another place takes it.
TEST(PopupMenuKeys, APointerThatStaysPutLeavesTheHighlightToTheKeys) {
    Ex_PopupMenu m = fixedMenu(100, nullptr);
    HWND root = nullptr;
    std::vector<size_t> seen;
    const auto pointerAt = [&root](size_t n) -> MenuDriver::Step {
        // The index is copied because this inner step runs long after pointerAt has returned; the
        // window is a reference since its handle is found later.
        return [&root, n] {
            const POINT p = middleOf(root, n);
            POINT screen = p;
            // The cursor is set in screen coordinates, while the message carries client
            // coordinates, so both forms of the same point are needed.
            ClientToScreen(root, &screen);
            SetCursorPos(screen.x, screen.y);
            PostMessageW(root, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
            return true;
        };
    };
    // After each Down the pointer is put back on entry 1, where it already was. That must not pull
    // the highlight back, whereas the final move to entry 0 is a real one and must take it.
    MenuDriver driver({waitForRoot(root), pointerAt(1), highlightIs(root, 1, seen), postKey(root, VK_DOWN),
                       pointerAt(1), highlightIs(root, 2, seen), postKey(root, VK_DOWN), pointerAt(1),
                       highlightIs(root, 4, seen), pointerAt(0), highlightIs(root, 0, seen), postKey(root, VK_ESCAPE)});
    m.popupAt(nullptr, 100, 100);
    ASSERT_FALSE(driver.timedOut());
    EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 4, 0}));
}

TEST(PopupMenuKeys, RightOpensASubMenuAtItsFirstEntryAndLeftClosesIt) {
    std::vector<int> chosen;
    auto sub = std::make_shared<Ex_PopupMenu>(fixedMenu(100, &chosen));
    Ex_PopupMenu m;
    m.setMinimumWidth(120);
    m.addItem("&open", {.kind = menu::kKindSubMenu, .subMenu = sub});
    // This entry adds 9, which no entry of the sub-menu does, so the result shows which menu the
    // choice came from.
    m.addItem("&last", {.callback = [&] { chosen.push_back(9); }});
    HWND root = nullptr;
    HWND subWindow = nullptr;
    std::vector<size_t> seen;
    MenuDriver driver({waitForRoot(root), postKey(root, VK_DOWN), highlightIs(root, 0, seen), postKey(root, VK_RIGHT),
                       [&] {
                           subWindow = qn::test::subMenuOf(root);
                           // The keys that follow go to the sub-menu's window, so the steps wait
                           // here until it is ready to take them.
                           return qn::test::menuReady(subWindow);
                       },
                       highlightIs(subWindow, 0, seen), postKey(subWindow, VK_DOWN), highlightIs(subWindow, 1, seen),
                       postKey(subWindow, VK_LEFT), [&] { return !IsWindow(subWindow); }, highlightIs(root, 0, seen),
                       postKey(root, VK_DOWN), highlightIs(root, 1, seen), postKey(root, VK_RETURN)});
    m.popupAt(nullptr, 100, 100);
    ASSERT_FALSE(driver.timedOut());
    // In order: the root's first entry, the sub-menu's first and second, then the root's first
    // again once Left has closed the sub-menu, and the root's second. Right thus selects an entry
    // in the sub-menu without a further key.
    EXPECT_EQ(seen, (std::vector<size_t>{0, 0, 1, 0, 1}));
    EXPECT_EQ(chosen, (std::vector<int>{9})) << "Left chose nothing in the sub-menu";
}

TEST(MenuItemElement, HighlightsUnderThePointerWithAFramedFill) {
    ItemFixture f(plainRecord(L"&Copy"));
    ASSERT_NE(f.created, nullptr);
    EXPECT_EQ(f.item.fields.kind, ex::kind::kMenuItem);
    // The probe at 95, 3 is near the top right corner, clear of the short caption and of the
    // outline, so it shows the fill alone.
    EXPECT_EQ(f.at(95, 3), 0u) << "normal: no fill";
    // Creating the item registers its access key with the host: the character after the ampersand,
    // in upper case, tied to this element.
    const auto& keys = f.w.host.accelerators;
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].element, &f.item);
    EXPECT_EQ(keys[0].key, L'C');

    f.w.mouse(WM_MOUSEMOVE, 60, 20);
    EXPECT_EQ(f.item.drawnState, 1);
    // The fill has an alpha of 230 and so is slightly transparent, which is why the value read
    // back is compared with a tolerance.
    const ARGB fill = ex::argbColor(RGB(48, 134, 198), 230);
    EXPECT_TRUE(near(f.at(95, 3), fill, kReadBackTolerance)) << std::hex << f.at(95, 3);
    // The leftmost column at half height belongs to the outline. It is compared with the fill and
    // not with an exact colour.
    const ARGB frame = f.at(0, 11);
    EXPECT_LT((frame >> 16) & 0xFF, (fill >> 16) & 0xFF) << "the outline is a darker blue";
    EXPECT_LT(frame & 0xFF, fill & 0xFF);
    // KillTimer succeeds if the timer exists, so the call is the check and also removes the timer
    // before it can fire.
    EXPECT_TRUE(KillTimer(f.w.window, ex::elementTimerId(&f.item))) << "entering starts the sub-menu delay";

    // The item covers 10 to 110 by 10 to 32, so this point is outside it and the highlight has to
    // go.
    f.w.mouse(WM_MOUSEMOVE, 150, 80);
    EXPECT_EQ(f.item.drawnState, 0);
    EXPECT_EQ(f.at(95, 3), 0u);

    ex::MenuItem noFill = plainRecord(L"x");
    noFill.highlightColour = 0;
    f.item.item(noFill);
    // Draws the highlighted state directly, without the pointer, so the missing fill is due to the
    // colour 0 and not to the item being in its normal state.
    f.item.draw(&f.item, 1);
    EXPECT_EQ(f.at(95, 3), 0u) << "highlight colour 0 draws no fill";
}

TEST(MenuItemElement, CheckedEntriesShowTheCheckMarkInTheIconColumn) {
    // Counts pixels that are more than half opaque; their colour does not matter. The item's
    // background is transparent, so whatever counts here was drawn as part of the mark.
    const auto darkPixelsInIconColumn = [](const ItemFixture& f) {
        int count = 0;
        for (int y = 1; y < 21; ++y)
            for (int x = 2; x < 22; ++x)
                count += (f.at(x, y) >> 24) > 128;
        return count;
    };
    ex::MenuItem checked = plainRecord(L"checked");
    checked.state = menu::kStateChecked;
    ItemFixture on(checked);
    ItemFixture off(plainRecord(L"plain"));
    ASSERT_NE(on.created, nullptr);
    ASSERT_NE(off.created, nullptr);
    // A low threshold out of 400 pixels, so the exact shape of the mark is left open. The plain
    // item must give exactly 0.
    EXPECT_GT(darkPixelsInIconColumn(on), 5);
    EXPECT_EQ(darkPixelsInIconColumn(off), 0);
}

TEST(MenuItemElement, ASeparatorIsOneLineAndIgnoresClicks) {
    ex::MenuItem record;
    record.kind = menu::kKindSeparator;
    int called = 0;
    // The separator is given a callback on purpose: without one, a count of 0 would not show that
    // the click was ignored.
    record.callback = [&] { ++called; };
    ItemFixture f(record, 80, 3);
    ASSERT_NE(f.created, nullptr);
    // The line is the middle one of the three rows; the row above it stays transparent.
    EXPECT_EQ(f.at(10, 1), ex::argbColor(0xCCC3B7));
    EXPECT_EQ(f.at(10, 0), 0u);
    EXPECT_EQ(f.at(79, 1), 0u) << "the line stops 3 pixels short of the right edge";
    // Window point 30, 11 is 20, 1 in the item, right on the line, so the pointer does enter the
    // separator.
    f.w.mouse(WM_MOUSEMOVE, 30, 11);
    EXPECT_EQ(f.at(40, 0), 0u) << "never highlighted";
    // Dispatches the click event itself, so the separator has to refuse it in its own handling and
    // not merely because the mouse missed it.
    ex::dispatchEvent(&f.item, event::kClicked, 0, 0);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(IsWindowVisible(f.w.window) == FALSE) << "the window stays as it was (hidden)";
}

TEST(MenuItemElement, ACommandOutsideAnyMenuChainOnlyRunsItsCallback) {
    ex::MenuItem record = plainRecord(L"run");
    int called = 0;
    record.callback = [&] { ++called; };
    ItemFixture f(record);
    ASSERT_NE(f.created, nullptr);
    // Press and release both fall on the item, at 20, 10 within it, which makes them one click and
    // one call.
    f.w.mouse(WM_LBUTTONDOWN, 30, 20, MK_LBUTTON);
    f.w.mouse(WM_LBUTTONUP, 30, 20);
    EXPECT_EQ(called, 1);
    MSG message;
    // Looks for a posted WM_CLOSE to the host window without taking it from the queue. An item
    // that treated its host as a menu to close would have left one there.
    EXPECT_FALSE(PeekMessageW(&message, f.w.window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) << "no menu root to close";
}

}  // namespace
