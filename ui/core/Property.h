// The property operations of controls: an optional value in, the current value
// out. A supplied value is stored first, and a property of the look redraws
// the element.
#pragma once

#include "ui/core/Element.h"

#include <optional>

namespace ex {

// Stores a supplied value; answers the current one.
template <typename T>
T storeProperty(T& field, const std::optional<T>& value) {
    if (value)
        field = *value;
    return field;
}

// Stores a supplied value and redraws the element; answers the current one.
template <typename T>
T redrawProperty(Ex_Element& element, T& field, const std::optional<T>& value) {
    if (value) {
        field = *value;
        element.redraw();
    }
    return field;
}

// For a property that is not one plain field (a font made from its name, an
// image decoded from its bytes): a supplied value goes to `store` and the
// element redraws; answers what `read` finds afterwards.
template <typename Value, typename Store, typename Read>
auto redrawProperty(Ex_Element& element, std::optional<Value>& value, Store store, Read read) {
    if (value) {
        store(std::move(*value));
        element.redraw();
    }
    return read();
}

}  // namespace ex
