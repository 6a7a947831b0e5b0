#pragma once
// Walking the bands of a region's node list. A band starts at a node and runs
// while the nodes keep its top (bands never overlap, so equal tops mean the
// same band).
#include "gp/region/Region.h"

namespace Lumo::GP::DETAIL {

// The first node after the band that starts at band, or null.
template <class NodeT> NodeT* nextBand(NodeT* band) {
    const std::int32_t top = band->rect.top;
    NodeT* node = band->next;
    while (node && node->rect.top == top)
        node = node->next;
    return node;
}

// Whether one span of the band holds every column of [left, right).
inline bool bandCovers(const Region::Node* band, std::int32_t left, std::int32_t right) {
    const std::int32_t top = band->rect.top;
    for (const Region::Node* span = band; span && span->rect.top == top; span = span->next) {
        if (span->rect.left > left)
            return false;
        if (right <= span->rect.right)
            return true;
    }
    return false;
}

// Whether the bands starting at a and b have the same number of spans with
// equal lefts and rights pair by pair.
inline bool sameSpans(const Region::Node* a, const Region::Node* b) {
    const std::int32_t aTop = a->rect.top;
    const std::int32_t bTop = b->rect.top;
    for (;;) {
        const bool aIn = a && a->rect.top == aTop;
        const bool bIn = b && b->rect.top == bTop;
        if (!aIn || !bIn)
            return aIn == bIn;
        if (a->rect.left != b->rect.left || a->rect.right != b->rect.right)
            return false;
        a = a->next;
        b = b->next;
    }
}

} // namespace Lumo::GP::DETAIL
