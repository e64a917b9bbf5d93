#include "ui/core/ReadingOrder.h"

#include <algorithm>

namespace ex {
namespace {

bool encloses(const ElementRect& outer, const ElementRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

bool enclosesAnother(ElementHandle element, const std::vector<ElementHandle>& elements) {
    return std::any_of(elements.begin(), elements.end(), [&](ElementHandle other) {
        return other != element && encloses(element->fields.rect, other->fields.rect);
    });
}

}  // namespace

void sortInReadingOrder(std::vector<ElementHandle>& elements) {
    const auto top = [](ElementHandle e) { return e->fields.rect.y; };
    std::stable_sort(elements.begin(), elements.end(),
                     [&](ElementHandle a, ElementHandle b) { return top(a) < top(b); });
    std::vector<bool> frame(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        frame[i] = enclosesAnother(elements[i], elements);
    size_t rowStart = 0;
    for (size_t i = 1; i <= elements.size(); ++i) {
        if (i < elements.size() && !frame[rowStart] && !frame[i]) {
            const ElementRect& first = elements[rowStart]->fields.rect;
            if (top(elements[i]) < first.y + first.height / 2)
                continue;
        }
        std::stable_sort(elements.begin() + static_cast<std::ptrdiff_t>(rowStart),
                         elements.begin() + static_cast<std::ptrdiff_t>(i),
                         [](ElementHandle a, ElementHandle b) { return a->fields.rect.x < b->fields.rect.x; });
        rowStart = i;
    }
}

std::vector<ElementHandle> childrenInReadingOrder(const Ex_HostRecord& host, ElementHandle parent) {
    std::vector<ElementHandle> children;
    for (ElementHandle e = parent ? parent->fields.firstChild : host.firstElement; e; e = e->fields.nextSibling)
        children.push_back(e);
    sortInReadingOrder(children);
    return children;
}

}  // namespace ex
