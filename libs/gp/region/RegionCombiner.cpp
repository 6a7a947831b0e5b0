#include "gp/region/RegionCombiner.h"

#include "gp/region/RegionBand.h"

#include <algorithm>
#include <cstdint>

namespace Lumo::GP::DETAIL {

void RegionCombiner::Cursor::start(const Node* first) {
    band = reached = first;
    top = first ? first->rect.top : 0;
    depth = 0;
}

// Notes that count spans from the band's start were walked, up to stop.
void RegionCombiner::Cursor::walked(const Node* stop, std::uint32_t count) {
    if (count > depth) {
        reached = stop;
        depth = count;
    }
}

void RegionCombiner::Cursor::walkedToEnd(const Node* end) {
    reached = end;
    depth = UINT32_MAX;
}

void RegionCombiner::Cursor::next() {
    const Node* node = reached;
    while (inBand(node))
        node = node->next;
    start(node);
}

RegionCombiner::~RegionCombiner() {
    m_destination.freeNodes(m_spare);
}

// Refills the spare chain from the pool, asking for more each time so a
// large result takes few lock round trips; what is left over goes back with
// the other spares.
void RegionCombiner::takeSpares() {
    std::uint32_t taken;
    m_spare = m_destination.takeNodes(m_batch, taken);
    m_batch = std::min<std::uint32_t>(m_batch * 2, kMaximumBatch);
}

void RegionCombiner::unite(const Node* a, const Node* b) {
    run(a, b, true, true, [this](Cursor& a, Cursor& b, std::int32_t top, std::int32_t bottom) {
        uniteBands(a, b, top, bottom);
    });
}

void RegionCombiner::intersect(const Node* a, const Node* b) {
    run(a, b, false, false, [this](Cursor& a, Cursor& b, std::int32_t top, std::int32_t bottom) {
        intersectBands(a, b, top, bottom);
    });
}

// Walks both band lists together. Rows where only one operand has a band are
// copied when that operand's keep flag is set; rows where both have one go
// through the overlap function. The destination's bounding rectangle is the
// extent of what was appended.
template <class Overlap>
void RegionCombiner::run(const Node* aFirst, const Node* bFirst, bool keepA, bool keepB,
                         Overlap overlap) {
    Cursor a(aFirst), b(bFirst);
    std::int32_t ybot = std::min(a.top, b.top);
    while (a.band && b.band) {
        const std::int32_t at = a.top, ab = a.band->rect.bottom;
        const std::int32_t bt = b.top, bb = b.band->rect.bottom;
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
            overlap(a, b, ytop, ybot);
            finishBand();
        }
        if (ybot == ab)
            a.next();
        if (ybot == bb)
            b.next();
    }
    Cursor& rest = a.band ? a : b;
    if (rest.band && (a.band ? keepA : keepB)) {
        appendBand(rest, std::max(rest.top, ybot), rest.band->rect.bottom);
        rest.next();
        appendRest(rest.band);
    }
    m_destination.m_bounds = m_extent;
}

// Appends the band's spans over rows [top, bottom), unless that is no row.
void RegionCombiner::appendBand(Cursor& band, std::int32_t top, std::int32_t bottom) {
    if (top >= bottom)
        return;
    const Node* span = band.band;
    for (; band.inBand(span); span = span->next)
        appendSpan(span->rect.left, span->rect.right, top, bottom);
    band.walkedToEnd(span);
    finishBand();
}

inline void RegionCombiner::appendSpan(std::int32_t left, std::int32_t right, std::int32_t top,
                                       std::int32_t bottom) {
    if (!m_spare)
        takeSpares();
    Node* node = m_spare;
    m_spare = node->next;
    node->rect = {left, top, right, bottom};
    node->next = nullptr;
    node->prev = m_destination.m_last;
    (node->prev ? node->prev->next : m_destination.m_first) = node;
    m_destination.m_last = node;
    ++m_destination.m_count;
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
        m_extent.bottom = bottom;
        // The joined band's nodes become spares.
        Node* last = m_destination.m_last;
        m_destination.m_last = m_bandStart->prev;
        m_destination.m_last->next = nullptr;
        m_destination.m_count -= m_bandCount;
        last->next = m_spare;
        m_spare = m_bandStart;
    } else {
        // Spans are ordered, so the band's first node has its left and the
        // last node its right.
        const Rect& first = m_bandStart->rect;
        extendBy({first.left, first.top, m_destination.m_last->rect.right, first.bottom});
        m_previous = m_bandStart;
        m_previousCount = m_bandCount;
    }
    m_bandStart = nullptr;
    m_bandCount = 0;
}

// Bands arrive in order of top, so only the first one sets the top and the
// newest one has the bottom.
void RegionCombiner::extendBy(const Rect& rect) {
    if (m_extent.isEmpty()) {
        m_extent = rect;
        return;
    }
    m_extent.left = std::min(m_extent.left, rect.left);
    m_extent.right = std::max(m_extent.right, rect.right);
    m_extent.bottom = rect.bottom;
}

// Copies the remaining nodes of an operand as they are.
void RegionCombiner::appendRest(const Node* node) {
    for (; node; node = node->next) {
        appendSpan(node->rect.left, node->rect.right, node->rect.top, node->rect.bottom);
        extendBy(node->rect);
        m_bandStart = nullptr;
        m_bandCount = 0;
    }
}

// The spans of both bands in order of left (B's first on equal lefts), with
// spans that overlap or touch joined.
void RegionCombiner::uniteBands(Cursor& aBand, Cursor& bBand, std::int32_t top,
                                std::int32_t bottom) {
    // Local copies: stores into nodes could otherwise alias the cursors.
    const std::int32_t aTop = aBand.top, bTop = bBand.top;
    const Node* a = aBand.band;
    const Node* b = bBand.band;
    std::int32_t left, right;
    if (b->rect.left <= a->rect.left) {
        left = b->rect.left;
        right = b->rect.right;
        b = b->next;
    } else {
        left = a->rect.left;
        right = a->rect.right;
        a = a->next;
    }
    bool aIn = a && a->rect.top == aTop;
    bool bIn = b && b->rect.top == bTop;
    while (aIn || bIn) {
        std::int32_t nextLeft, nextRight;
        if (bIn && (!aIn || b->rect.left <= a->rect.left)) {
            nextLeft = b->rect.left;
            nextRight = b->rect.right;
            b = b->next;
            bIn = b && b->rect.top == bTop;
        } else {
            nextLeft = a->rect.left;
            nextRight = a->rect.right;
            a = a->next;
            aIn = a && a->rect.top == aTop;
        }
        if (nextLeft > right) {
            appendSpan(left, right, top, bottom);
            left = nextLeft;
            right = nextRight;
        } else {
            right = std::max(right, nextRight);
        }
    }
    appendSpan(left, right, top, bottom);
    aBand.walkedToEnd(a);
    bBand.walkedToEnd(b);
}

// The overlaps of the two bands' spans, walked together.
void RegionCombiner::intersectBands(Cursor& aBand, Cursor& bBand, std::int32_t top,
                                    std::int32_t bottom) {
    const std::int32_t aTop = aBand.top, bTop = bBand.top;
    const Node* a = aBand.band;
    const Node* b = bBand.band;
    std::uint32_t aCount = 0, bCount = 0;
    while (a && a->rect.top == aTop && b && b->rect.top == bTop) {
        const std::int32_t aRight = a->rect.right, bRight = b->rect.right;
        const std::int32_t left = std::max(a->rect.left, b->rect.left);
        const std::int32_t right = std::min(aRight, bRight);
        if (left < right)
            appendSpan(left, right, top, bottom);
        if (aRight == right) {
            a = a->next;
            ++aCount;
        }
        if (bRight == right) {
            b = b->next;
            ++bCount;
        }
    }
    aBand.walked(a, aCount);
    bBand.walked(b, bCount);
}

} // namespace Lumo::GP::DETAIL
