// ElementRect: the position and size of an element, four floats in the client
// coordinates of the element's window (not relative to its parent). The drawing
// toolkit takes the same type for every rectangle it is handed, in whatever
// space the target graphics draws. Conversions to whole pixels truncate toward
// zero unless a routine says it rounds.
#pragma once

namespace ex {

struct ElementRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const ElementRect&, const ElementRect&) = default;
};

}  // namespace ex
