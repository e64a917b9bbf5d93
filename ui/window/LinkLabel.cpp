#include "ui/window/LinkLabel.h"

#include "base/Text.h"
#include "ui/core/Accessible.h"
#include "ui/core/Color.h"

#include <shellapi.h>

namespace ex {
namespace {

constexpr int kUnderline = Gdiplus::FontStyleUnderline;
constexpr char kMailPrefix[] = "mailto:";

}  // namespace

void Ex_LinkLabel::afterCreate(ElementHandle) {
    // Read first, while the label still holds the colour given at creation; leaving an unvisited
    // link restores it.
    normalColour_ = textColour();
    target_.clear();
    isUrl_ = 1;
    visited_ = 0;
    visitedColour_ = argbColor(0x000080, 210);
    hoverColour_ = argbColor(0xC06000, 210);
    // No redraw here: the element is being created, and its first redraw
    // follows this event.
    resetLayout(0, valign::kCentre);
    fields.kind = kind::kLinkLabel;
    fields.focusable = 1;
}

std::string Ex_LinkLabel::target(std::optional<std::string> value) {
    if (value)
        target_ = *value;
    return target_;
}

int Ex_LinkLabel::isUrl(std::optional<int> value) {
    if (value)
        isUrl_ = *value == 1 ? 1 : 0;
    return isUrl_;
}

ARGB Ex_LinkLabel::normalColour(std::optional<ARGB> value) {
    if (value) {
        normalColour_ = *value;
        textColour(*value);
    }
    return normalColour_;
}

ARGB Ex_LinkLabel::hoverColour(std::optional<ARGB> value) {
    // Only stored: a link already under the mouse keeps its present colour until the next
    // kMouseEntered.
    if (value)
        hoverColour_ = *value;
    return hoverColour_;
}

ARGB Ex_LinkLabel::visitedColour(std::optional<ARGB> value) {
    if (value) {
        visitedColour_ = *value;
        if (visited_)
            textColour(*value);
    }
    return visitedColour_;
}

std::string Ex_LinkLabel::shellAddress() const {
    if (target_.empty())
        return {};
    // With isUrl_ 0, a target of "name" gives "mailto:name".
    return isUrl_ == 1 ? target_ : kMailPrefix + target_;
}

void Ex_LinkLabel::click() {
    // Set before the shell call, so a kMouseLeft handled during it already picks the visited
    // colour. Later clicks announce nothing, as the state no longer changes.
    if (!visited_) {
        visited_ = 1;
        announce(EVENT_OBJECT_STATECHANGE, this);
    }
    const std::string address = shellAddress();
    if (!address.empty()) {
        // The shell may run a message loop while it starts the handler; the
        // link could be destroyed meanwhile, so it is checked afterwards.
        ShellExecuteW(nullptr, L"open", toWide(address).c_str(), nullptr, L"", SW_SHOWNORMAL);
        if (!fields.self)
            return;
    }
    // Reached with an empty target too: nothing is opened, yet the link turns visited.
    textColour(visitedColour_);
}

int Ex_LinkLabel::eventHook(ElementHandle, int code, intptr_t, intptr_t) {
    switch (code) {
        case event::kDestroyed:
            visited_ = 0;
            target_.clear();
            break;
        case event::kMouseEntered:
            // Only the underline bit changes, so bold (1) becomes 5 here and 1 again on leaving.
            fontStyle(fontStyle() | kUnderline);
            textColour(hoverColour_);
            break;
        case event::kMouseLeft:
            fontStyle(fontStyle() & ~kUnderline);
            textColour(visited_ ? visitedColour_ : normalColour_);
            break;
        case event::kClicked:
            click();
            break;
        default:
            break;
    }
    // Returned even for events acted on above, so a click is not reported as consumed.
    return kNotHandled;
}

void Ex_LinkLabel::describeAccessible(AccessibleDescription& description) {
    Ex_Label::describeAccessible(description);
    description.role = ROLE_SYSTEM_LINK;
    description.states = STATE_SYSTEM_LINKED | (visited_ ? STATE_SYSTEM_TRAVERSED : 0);
    description.defaultAction = action::kJump;
}

}  // namespace ex
