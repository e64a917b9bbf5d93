// The order in which a user reads a window's elements: rows from the top,
// each from the left. Tab walks the controls in it, and a screen reader lists
// an element's children in it, whatever order they were created in.
//
// A row is formed by the elements whose top lies above the middle of the
// row's first (top-most) element, so controls a few pixels apart in height
// still read as one line. An element that encloses another one of the same
// list (a frame, a footer, a page behind its controls) is read on a row of its
// own, before what it encloses: its height would otherwise pull everything
// inside it into one row.
//
// Rectangles are window-client coordinates, as the elements keep them.
#pragma once

#include "ui/core/Element.h"

#include <vector>

namespace ex {

// Sorts `elements` (any elements of one window) into reading order; elements
// level with each other keep the order they came in.
void sortInReadingOrder(std::vector<ElementHandle>& elements);

// The children of `parent` (the top-level elements of `host` for nullptr), in
// reading order; hidden ones included.
std::vector<ElementHandle> childrenInReadingOrder(const Ex_HostRecord& host, ElementHandle parent);

}  // namespace ex
