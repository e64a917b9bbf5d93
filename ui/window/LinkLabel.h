// Ex_LinkLabel: a label that behaves like a hyperlink (kind 5, focusable). It
// underlines itself and takes the hover colour while the mouse is over it,
// opens its target with the shell when clicked, and keeps the visited colour
// afterwards. A target that is not a web address is opened as "mailto:" plus
// the target. The class handles the click before the application's handlers
// run, so a handler sees the link already visited.
//
// Create it with Ex_Label::create; the text colour given there becomes the
// normal colour. Colours are GDI+ ARGB values.
#pragma once

#include "ui/window/Label.h"

#include <optional>
#include <string>

namespace ex {

class Ex_LinkLabel : public Ex_Label {
public:
    std::string target(std::optional<std::string> value = std::nullopt);
    // Any value other than 1 counts as 0 ("mailto:" is put in front).
    int isUrl(std::optional<int> value = std::nullopt);
    // Setting also makes it the current text colour.
    ARGB normalColour(std::optional<ARGB> value = std::nullopt);
    ARGB hoverColour(std::optional<ARGB> value = std::nullopt);
    // Setting also makes it the current text colour of a visited link.
    ARGB visitedColour(std::optional<ARGB> value = std::nullopt);
    int visited() const { return visited_; }

    // What a click hands to the shell: the target, behind "mailto:" unless it
    // is a web address; empty when there is nothing to open.
    std::string shellAddress() const;

    int eventHook(ElementHandle element, int code, intptr_t p1, intptr_t p2) override;
    void describeAccessible(AccessibleDescription& description) override;
    void afterCreate(ElementHandle element) override;
    SystemColour contrastRole() const override { return SystemColour::kHotLight; }

private:
    void click();

    std::string target_;
    ARGB normalColour_ = 0;
    ARGB hoverColour_ = 0;
    ARGB visitedColour_ = 0;
    int visited_ = 0;
    int isUrl_ = 1;
};

}  // namespace ex
