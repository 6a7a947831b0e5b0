#include "gp/RegionCombiner.h"

#include "gp/RegionBand.h"

#include <algorithm>

namespace Lumo::GP::DETAIL {

void RegionCombiner::unite(const Node* a, const Node* b) {
    run(a, b, true, true, &RegionCombiner::uniteBands);
}

void RegionCombiner::intersect(const Node* a, const Node* b) {
    run(a, b, false, false, &RegionCombiner::intersectBands);
}

// Walks both band lists together. Rows where only one operand has a band are
// copied when that operand's keep flag is set; rows where both have one go
// through the overlap function.
void RegionCombiner::run(const Node* a, const Node* b, bool keepA, bool keepB, Overlap overlap) {
    std::int32_t ybot = std::min(a->rect.top, b->rect.top);
    const Node* aEnd = nextBand(a);
    const Node* bEnd = nextBand(b);
    while (a && b) {
        const std::int32_t at = a->rect.top, ab = a->rect.bottom;
        const std::int32_t bt = b->rect.top, bb = b->rect.bottom;
        std::int32_t ytop;
        if (at < bt && keepA) {
            appendBand(a, std::max(at, ybot), std::min(ab, bt));
            ytop = bt;
        } else if (bt < at && keepB) {
            appendBand(b, std::max(bt, ybot), std::min(bb, at));
            ytop = at;
        } else {
            ytop = std::max(at, bt);
        }
        ybot = std::min(ab, bb);
        if (ytop < ybot) {
            (this->*overlap)(a, aEnd, b, bEnd, ytop, ybot);
            finishBand();
        }
        if (ybot == ab && (a = aEnd))
            aEnd = nextBand(a);
        if (ybot == bb && (b = bEnd))
            bEnd = nextBand(b);
    }
    const Node* rest = a ? a : b;
    if (!rest || !(a ? keepA : keepB))
        return;
    appendBand(rest, std::max(rest->rect.top, ybot), rest->rect.bottom);
    appendRest(nextBand(rest));
}

// Appends the band's spans over rows [top, bottom), unless that is no row.
void RegionCombiner::appendBand(const Node* band, std::int32_t top, std::int32_t bottom) {
    if (top >= bottom)
        return;
    const std::int32_t bandTop = band->rect.top;
    for (const Node* span = band; span && span->rect.top == bandTop; span = span->next)
        appendSpan(span->rect.left, span->rect.right, top, bottom);
    finishBand();
}

void RegionCombiner::appendSpan(std::int32_t left, std::int32_t right, std::int32_t top,
                                std::int32_t bottom) {
    Node* node = m_destination.newNode({left, top, right, bottom});
    m_destination.linkBefore(nullptr, node);
    if (!m_bandStart)
        m_bandStart = node;
    ++m_bandCount;
}

// Joins the band just appended to the one before it when they touch and have
// the same spans; otherwise the new band becomes the one to compare with.
void RegionCombiner::finishBand() {
    if (!m_bandStart)
        return;
    if (m_previous && m_previous->rect.bottom == m_bandStart->rect.top &&
        m_previousCount == m_bandCount && sameSpans(m_previous, m_bandStart)) {
        const std::int32_t bottom = m_bandStart->rect.bottom;
        for (Node* span = m_previous; span != m_bandStart; span = span->next)
            span->rect.bottom = bottom;
        m_destination.releaseFrom(m_bandStart);
    } else {
        m_previous = m_bandStart;
        m_previousCount = m_bandCount;
    }
    m_bandStart = nullptr;
    m_bandCount = 0;
}

// Copies the remaining nodes of an operand as they are.
void RegionCombiner::appendRest(const Node* node) {
    for (; node; node = node->next)
        m_destination.linkBefore(nullptr, m_destination.newNode(node->rect));
}

// The spans of both bands in order of left (B's first on equal lefts), with
// spans that overlap or touch joined.
void RegionCombiner::uniteBands(const Node* a, const Node* aEnd, const Node* b, const Node* bEnd,
                                std::int32_t top, std::int32_t bottom) {
    auto takeNext = [&]() {
        const Node* next;
        if (a != aEnd && (b == bEnd || a->rect.left < b->rect.left)) {
            next = a;
            a = a->next;
        } else {
            next = b;
            b = b->next;
        }
        return next;
    };
    const Node* first = takeNext();
    std::int32_t left = first->rect.left, right = first->rect.right;
    while (a != aEnd || b != bEnd) {
        const Node* next = takeNext();
        if (next->rect.left > right) {
            appendSpan(left, right, top, bottom);
            left = next->rect.left;
            right = next->rect.right;
        } else {
            right = std::max(right, next->rect.right);
        }
    }
    appendSpan(left, right, top, bottom);
}

// The overlaps of the two bands' spans, walked together.
void RegionCombiner::intersectBands(const Node* a, const Node* aEnd, const Node* b,
                                    const Node* bEnd, std::int32_t top, std::int32_t bottom) {
    while (a != aEnd && b != bEnd) {
        const std::int32_t left = std::max(a->rect.left, b->rect.left);
        const std::int32_t right = std::min(a->rect.right, b->rect.right);
        if (left < right)
            appendSpan(left, right, top, bottom);
        if (a->rect.right == right)
            a = a->next;
        if (b->rect.right == right)
            b = b->next;
    }
}

} // namespace Lumo::GP::DETAIL
