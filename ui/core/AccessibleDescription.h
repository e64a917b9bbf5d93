// What an element tells a screen reader about itself, in Active Accessibility
// terms, and what a reader may ask of it. Each element class fills one
// AccessibleDescription (Ex_Element::describeAccessible) and carries out one
// AccessibleAction (Ex_Element::performAccessibleAction); the server in
// ui/core/Accessible.h answers every IAccessible call from them and adds what
// all elements share (see there).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ex {

struct AccessibleDescription {
    long role = 0;  // a ROLE_SYSTEM_ value
    std::wstring name;
    std::optional<std::wstring> value;  // none for a class without one
    long states = 0;                    // the class's own STATE_SYSTEM_ bits (checked, read-only, linked, ...)
    std::wstring shortcut;              // "Alt+X"
    std::wstring defaultAction;         // empty: none
    std::wstring description;           // the tool-tip unless a class says otherwise
};

enum class AccessibleActionKind {
    DefaultAction,  // as the description names it
    SetValue,       // the value replaced by `value`
};

struct AccessibleAction {
    AccessibleActionKind kind = AccessibleActionKind::DefaultAction;
    std::wstring_view value;
};

}  // namespace ex
