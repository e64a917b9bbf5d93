// Ex_Window: the keyboard focus, keys and access keys.
//
// Only a control the user can reach holds the focus or answers a key: it and
// every element it sits in are shown, it is enabled, and so is its window.
// Hiding a control (or the page it is on) takes the focus from it, and so does
// disabling the window (a modal window of its own is open); the window gives
// the focus back when it is enabled again.
#include "ui/window/WindowHost.h"

#include "ui/core/Accessible.h"
#include "ui/core/Dispatch.h"
#include "ui/core/ReadingOrder.h"

#include <algorithm>
#include <vector>

namespace ex {
namespace {

bool tabStop(ElementHandle e) {
    const ElementFields& f = e->fields;
    return f.visible != 0 && f.focusable != 0 && f.kind != kind::kCaptionButton && f.disabled != 1;
}

bool answersEnterItself(ElementHandle e) {
    const int k = e->fields.kind;
    return k == kind::kPushButton || k == kind::kSkinButton || k == kind::kLinkLabel;
}

}  // namespace

void Ex_Window::collectTabStops(ElementHandle first, std::vector<ElementHandle>& stops) const {
    for (ElementHandle e = first; e; e = e->fields.nextSibling) {
        if (e->fields.visible != 1)
            continue;
        const ElementFields& f = e->fields;
        if (f.focusable == 1 && f.kind != kind::kCaptionButton) {
            if (takesInput(e))
                stops.push_back(e);
            continue;  // a control's own parts are not stops of their own
        }
        collectTabStops(f.firstChild, stops);
    }
}

std::vector<ElementHandle> Ex_Window::tabOrder() const {
    std::vector<ElementHandle> stops;
    collectTabStops(firstElement, stops);
    sortInReadingOrder(stops);
    return stops;
}

void Ex_Window::focusFirstControl(ElementHandle container) {
    for (ElementHandle stop : tabOrder()) {
        if (isWithin(stop, container)) {
            setFocusElement(stop, focusCues_);
            return;
        }
    }
}

void Ex_Window::addDefaultButton(ElementHandle button) {
    if (isLive(button) && std::find(defaultButtons_.begin(), defaultButtons_.end(), button) == defaultButtons_.end())
        defaultButtons_.push_back(button);
}

void Ex_Window::onKeyDown(WPARAM wParam, LPARAM lParam) {
    ElementHandle focus = focusElement;
    if (focus && dispatchEvent(focus, WM_KEYDOWN, static_cast<intptr_t>(wParam), lParam) != kNotHandled)
        return;
    // The key-down handler may have destroyed the focus element.
    focus = isLive(focus) ? focus : nullptr;
    if (wParam == VK_TAB) {
        if (keyboardNavigation_) {
            tabInReadingOrder(GetKeyState(VK_SHIFT) < 0);
        } else {
            tabToNext();
        }
    } else if (wParam == VK_RETURN) {
        pressEnter(focus);
    } else if (wParam == VK_SPACE && takesInput(focus)) {
        clickByKey(focus);
    }
}

ElementHandle Ex_Window::defaultButton() const {
    for (ElementHandle button : defaultButtons_) {
        if (isLive(button) && shownInTree(button))
            return button;
    }
    return nullptr;
}

void Ex_Window::pressEnter(ElementHandle focus) {
    if (!(takesInput(focus) && answersEnterItself(focus))) {
        if (ElementHandle button = defaultButton()) {
            if (takesInput(button))
                clickByKey(button);
            return;
        }
    }
    if (takesInput(focus))
        clickByKey(focus);
}

void Ex_Window::tabInReadingOrder(bool backwards) {
    const std::vector<ElementHandle> order = tabOrder();
    if (order.empty())
        return;
    const size_t count = order.size();
    const auto at = std::find(order.begin(), order.end(), focusElement);
    size_t next = backwards ? count - 1 : 0;
    if (at != order.end()) {
        const auto index = static_cast<size_t>(at - order.begin());
        next = backwards ? (index + count - 1) % count : (index + 1) % count;
    }
    setFocusElement(order[next], FocusCues::kShown);
}

void Ex_Window::clickByKey(ElementHandle element) {
    const int elementKind = element->fields.kind;
    dispatchEvent(element, event::kClicked, 0, 0);
    notify(callbacks.onElementClick, element, elementKind, 0, 0);
}

void Ex_Window::tabToNext() {
    ElementHandle focus = focusElement;
    ElementHandle start = focus ? focus : firstElement;
    if (!start)
        return;
    ElementHandle top = start;
    while (top->fields.parent)
        top = top->fields.parent;
    int count = 0;
    for (ElementHandle e = firstElement; e; e = e->fields.nextSibling)
        ++count;
    // At most one full round of the top-level list, ending where it started.
    ElementHandle candidate = top;
    for (int step = 0; step < count; ++step) {
        candidate = candidate->fields.nextSibling ? candidate->fields.nextSibling : firstElement;
        if (candidate == focus)
            return;
        if (tabStop(candidate)) {
            setFocusElement(candidate, FocusCues::kShown);
            return;
        }
    }
}

bool Ex_Window::onSysChar(WPARAM wParam, LPARAM lParam) {
    dispatchEvent(focusElement, WM_SYSCHAR, static_cast<intptr_t>(wParam), lParam);
    return clickAccessKey(static_cast<int>(wParam));
}

bool Ex_Window::clickAccessKey(int character) {
    // The list may change under the click below: the loop ends with it.
    const auto upper = [](int c) {
        return static_cast<int>(
            reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c & 0xFFFF)))));
    };
    const int key = upper(character);
    for (const Accelerator& accelerator : accelerators) {
        if (upper(accelerator.key) != key || !takesInput(accelerator.element))
            continue;
        clickByKey(accelerator.element);
        return true;
    }
    return false;
}

void Ex_Window::setAccelerator(ElementHandle element, int key) {
    if (!isLive(element))
        return;
    for (auto it = accelerators.begin(); it != accelerators.end(); ++it) {
        if (it->element != element)
            continue;
        if (key == 0) {
            accelerators.erase(it);
        } else {
            it->key = key;
        }
        return;
    }
    if (key != 0)
        accelerators.push_back({element, key});
}

void Ex_Window::setFocusElement(ElementHandle element, FocusCues cues) {
    if (!acceptsFocus(element))
        return;
    if (element == focusElement)
        return;
    ElementHandle previous = focusElement;
    focusElement = element;
    caretOwner = nullptr;
    if (previous)
        previous->sendEvent(event::kFocusLost, 0, reinterpret_cast<intptr_t>(element));
    // The old focus element's class may have destroyed the new one.
    if (!isLive(element))
        return;
    if (cues == FocusCues::kShown)
        caretOwner = element;
    element->sendEvent(event::kFocusGained, 0, reinterpret_cast<intptr_t>(previous));
}

void Ex_Window::elementHidden(ElementHandle element) {
    ElementHandle focus = focusElement;
    if (!keyboardNavigation_ || !isLive(focus) || !isWithin(focus, element)) {
        Ex_HostRecord::elementHidden(element);
        return;
    }
    // The stop that followed the hidden focus, read as if it were still there.
    std::vector<ElementHandle> order = tabOrder();
    order.push_back(focus);
    sortInReadingOrder(order);
    const auto at = std::find(order.begin(), order.end(), focus);
    const auto index = static_cast<size_t>(at - order.begin());
    // Moving it on sends the old focus its loss.
    if (order.size() > 1)
        setFocusElement(order[(index + 1) % order.size()], FocusCues::kShown);
    if (focusElement == focus)
        Ex_HostRecord::elementHidden(element);
}

void Ex_Window::onEnable(bool enabled) {
    if (!enabled) {
        ElementHandle focus = focusElement;
        if (!isLive(focus))
            return;
        focusBeforeDisable_ = {focus, caretOwner == focus ? FocusCues::kShown : FocusCues::kHidden};
        focusElement = nullptr;
        caretOwner = nullptr;
        focus->sendEvent(event::kFocusLost, 0, 0);
        return;
    }
    const SavedFocus saved = focusBeforeDisable_;
    focusBeforeDisable_ = {};
    // Whatever took the focus meanwhile keeps it.
    if (!focusElement && isLive(saved.element))
        setFocusElement(saved.element, saved.cues);
}

void Ex_Window::announceFocus() {
    if (isLive(focusElement))
        announce(EVENT_OBJECT_FOCUS, focusElement);
}

}  // namespace ex
