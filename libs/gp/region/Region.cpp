#include "gp/region/Region.h"

#include "gp/region/RegionBand.h"
#include "gp/region/RegionCombiner.h"
#include "gp/region/RegionNodePool.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace Lumo::GP {

using DETAIL::nextBand;

Region::Region() : m_pool(&RegionNodePool::shared()) {}

Region::Region(DA::RegularAllocator& pool) : m_pool(&pool) {}

Region::~Region() {
    releaseList();
}

Region::Region(const Region& other) : m_pool(other.m_pool) {
    try {
        copyFrom(other);
    } catch (...) {
        releaseList();
        throw;
    }
}

Region::Region(Region&& other) noexcept : m_pool(other.m_pool) {
    moveFrom(other);
}

Region& Region::operator=(const Region& other) {
    assign(other);
    return *this;
}

Region& Region::operator=(Region&& other) {
    moveFrom(other);
    return *this;
}

// ---- list primitives -------------------------------------------------------

Region::Node* Region::newNode(const Rect& rect) {
    auto* node = static_cast<Node*>(m_pool->allocate());
    node->prev = node->next = nullptr;
    node->rect = rect;
    return node;
}

void Region::freeNode(Node* node) {
    m_pool->free(node);
}

// Up to count nodes under one pool lock, chained through next (see
// RegularAllocator::allocateChain).
Region::Node* Region::takeNodes(std::uint32_t count, std::uint32_t& taken) {
    std::size_t got = 0;
    auto* head = static_cast<Node*>(m_pool->allocateChain(count, offsetof(Node, next), got));
    taken = std::uint32_t(got);
    return head;
}

// Gives back a chain linked through next under one pool lock.
void Region::freeNodes(Node* head) {
    if (head)
        m_pool->freeChain(head, offsetof(Node, next));
}

// Links node in front of position, or at the end when position is null.
void Region::linkBefore(Node* position, Node* node) {
    spliceBefore(position, node, node, 1);
}

// Links the detached chain head..tail of count nodes in front of position.
void Region::spliceBefore(Node* position, Node* head, Node* tail, std::uint32_t count) {
    Node* before = position ? position->prev : m_last;
    head->prev = before;
    tail->next = position;
    (before ? before->next : m_first) = head;
    (position ? position->prev : m_last) = tail;
    m_count += count;
}

void Region::removeNode(Node* node) {
    (node->prev ? node->prev->next : m_first) = node->next;
    (node->next ? node->next->prev : m_last) = node->prev;
    --m_count;
    freeNode(node);
}

// Returns node and every node after it to the pool; kept nodes stay in front.
void Region::releaseFrom(Node* node, std::uint32_t kept) {
    if (!node)
        return;
    m_last = node->prev;
    (m_last ? m_last->next : m_first) = nullptr;
    m_count = kept;
    freeNodes(node);
}

void Region::releaseList() {
    releaseFrom(m_first, 0);
}

void Region::recomputeBounds() {
    if (!m_first) {
        if (m_bounds.isEmpty())
            m_bounds = {};
        return;
    }
    Rect extent = m_first->rect;
    for (const Node* node = m_first->next; node; node = node->next)
        extent = extent.extendedBy(node->rect);
    m_bounds = extent;
}

// ---- forms -----------------------------------------------------------------

void Region::clear() {
    releaseList();
    m_bounds = {};
}

void Region::setRect(const Rect& rect) {
    const Rect r = rect; // rect may live in this region's own nodes
    releaseList();
    m_bounds = r.isEmpty() ? Rect{} : r;
}

void Region::translate(std::int32_t dx, std::int32_t dy) {
    if (isEmpty())
        return;
    auto fits = [](std::int64_t v) {
        return v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::int32_t>::max();
    };
    // Every node lies inside the bounds, so checking them checks all.
    if (!fits(std::int64_t(m_bounds.left) + dx) || !fits(std::int64_t(m_bounds.right) + dx) ||
        !fits(std::int64_t(m_bounds.top) + dy) || !fits(std::int64_t(m_bounds.bottom) + dy))
        throw std::overflow_error("Region translation out of range");
    auto shift = [dx, dy](Rect& r) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    shift(m_bounds);
    for (Node* node = m_first; node; node = node->next)
        shift(node->rect);
}

// ---- copy and move ---------------------------------------------------------

void Region::assign(const Region& source) {
    if (&source != this)
        copyFrom(source);
}

// Writes the source's rectangles into this region's existing nodes, taking
// missing ones from the pool and returning surplus ones, each in one go.
void Region::copyFrom(const Region& source) {
    if (source.isSingleRect()) {
        setRect(source.m_bounds);
        return;
    }
    // Counted rather than tested for null: the two walks are then all the
    // loop waits for.
    const std::uint32_t common = std::min(m_count, source.m_count);
    Node* target = m_first;
    const Node* node = source.m_first;
    for (std::uint32_t i = 0; i < common; ++i) {
        target->rect = node->rect;
        target = target->next;
        node = node->next;
    }
    if (target) {
        releaseFrom(target, common);
    } else if (node) {
        try {
            appendCopies(node, source.m_count - common);
        } catch (...) {
            recomputeBounds();
            throw;
        }
    }
    m_bounds = source.m_bounds;
}

// Appends copies of node and the count - 1 nodes after it. Many new nodes
// come as one run of slots in address order, filled in one pass without
// following their links; otherwise, or when no run can be had, the pool
// hands them out by the chain.
void Region::appendCopies(const Node* node, std::uint32_t count) {
    if (count >= kRunMinimum) {
        if (void* run = m_pool->allocateRun(count, offsetof(Node, next))) {
            appendRun(static_cast<Node*>(run), node, count);
            return;
        }
    }
    while (count > 0) {
        std::uint32_t taken;
        Node* chain = takeNodes(count, taken);
        Node* prev = m_last;
        Node* fresh = chain;
        for (std::uint32_t i = 0; i < taken; ++i, node = node->next) {
            fresh->prev = prev;
            fresh->rect = node->rect;
            prev = fresh;
            fresh = fresh->next;
        }
        (m_last ? m_last->next : m_first) = chain;
        m_last = prev;
        m_count += taken;
        count -= taken;
    }
}

// Links a run from allocateRun (its next links already set) behind the list
// with copies of the count nodes from node on.
void Region::appendRun(Node* run, const Node* node, std::uint32_t count) {
    const std::size_t stride = m_pool->slotSize();
    auto* bytes = reinterpret_cast<unsigned char*>(run);
    Node* prev = m_last;
    for (std::uint32_t i = 0; i < count; ++i, node = node->next, bytes += stride) {
        auto* fresh = reinterpret_cast<Node*>(bytes);
        fresh->prev = prev;
        fresh->rect = node->rect;
        prev = fresh;
    }
    (m_last ? m_last->next : m_first) = run;
    m_last = prev;
    m_count += count;
}

void Region::moveFrom(Region& source) {
    if (&source == this)
        return;
    if (source.isSingleRect()) {
        setRect(source.m_bounds);
        source.clear();
        return;
    }
    if (source.m_pool != m_pool) {
        // Nodes go back to the pool they came from, so they cannot change hands.
        copyFrom(source);
        source.clear();
        return;
    }
    releaseList();
    m_first = source.m_first;
    m_last = source.m_last;
    m_count = source.m_count;
    m_bounds = source.m_bounds;
    source.m_first = source.m_last = nullptr;
    source.m_count = 0;
    source.m_bounds = {};
}

// ---- adding a rectangle ----------------------------------------------------

void Region::addRect(const Rect& rect) {
    const Rect r = rect;
    if (r.isEmpty())
        return;
    if (isEmpty()) {
        setRect(r);
        return;
    }
    if (isSingleRect()) {
        if (m_bounds.contains(r))
            return;
        if (r.contains(m_bounds)) {
            setRect(r);
            return;
        }
    }
    if (!m_first)
        linkBefore(nullptr, newNode(m_bounds));
    m_bounds = m_bounds.extendedBy(r);
    try {
        insertRect(r);
    } catch (...) {
        recomputeBounds();
        throw;
    }
}

// Places the rectangle's pixels into the band list, walking the bands from
// the top while the part of the rectangle still to place shrinks from above.
void Region::insertRect(Rect r) {
    Node* previousBand = nullptr;
    Node* band = m_first;
    while (band) {
        const std::int32_t top = band->rect.top;
        const std::int32_t bottom = band->rect.bottom;
        if (bottom <= r.top) {
            previousBand = band;
            band = nextBand(band);
            continue;
        }
        if (r.top < top) {
            previousBand = placeAbove(band, previousBand, r);
            r.top = top;
            if (r.top >= r.bottom)
                return;
        }
        if (!DETAIL::bandCovers(band, r.left, r.right)) {
            const bool splitAtTop = top < r.top;
            if (splitAtTop)
                splitBand(band, r.top);
            if (r.bottom < bottom)
                band = splitBand(band, r.bottom);
            band = insertSpan(band, r);
            if (previousBand && !splitAtTop)
                mergeWithPrevious(band, previousBand);
        }
        r.top = band->rect.bottom;
        if (r.top >= r.bottom)
            return;
        previousBand = band;
        band = nextBand(band);
    }
    linkBefore(nullptr, newNode(r));
}

// Places the part of r in the gap above band (r.top < band top). A one-span
// band with r's columns that r reaches grows upwards, swallowing a touching
// previous one-span band with the same columns; otherwise a new band is put
// in the gap. Returns the band now in front of band.
Region::Node* Region::placeAbove(Node* band, Node* previousBand, const Rect& r) {
    const std::int32_t gapBottom = std::min(r.bottom, band->rect.top);
    const bool oneSpan = !band->next || band->next->rect.top != band->rect.top;
    if (oneSpan && gapBottom == band->rect.top && band->rect.left == r.left &&
        band->rect.right == r.right) {
        if (previousBand && previousBand->next == band && previousBand->rect.left == r.left &&
            previousBand->rect.right == r.right && previousBand->rect.bottom >= r.top) {
            band->rect.top = previousBand->rect.top;
            removeNode(previousBand);
            Node* before = band->prev;
            while (before && before->prev && before->prev->rect.top == before->rect.top)
                before = before->prev;
            return before;
        }
        band->rect.top = r.top;
        return previousBand;
    }
    Node* gap = newNode({r.left, r.top, r.right, gapBottom});
    linkBefore(band, gap);
    return gap;
}

// A detached chain with a copy of every span of band, over rows [top, bottom).
// Nothing is left allocated when the pool runs out on the way.
Region::Node* Region::copyBand(const Node* band, std::int32_t top, std::int32_t bottom, Node*& tail,
                               std::uint32_t& count) {
    Node* head = nullptr;
    tail = nullptr;
    count = 0;
    try {
        for (const Node* span = band; span && span->rect.top == band->rect.top; span = span->next) {
            Node* node = newNode({span->rect.left, top, span->rect.right, bottom});
            node->prev = tail;
            (tail ? tail->next : head) = node;
            tail = node;
            ++count;
        }
    } catch (...) {
        while (head) {
            Node* next = head->next;
            freeNode(head);
            head = next;
        }
        throw;
    }
    return head;
}

// Cuts band at row y: copies of its spans above y go in front of it, and the
// band itself starts at y. Returns the upper part.
Region::Node* Region::splitBand(Node* band, std::int32_t y) {
    const std::int32_t top = band->rect.top;
    Node* tail;
    std::uint32_t count;
    Node* upper = copyBand(band, top, y, tail, count);
    for (Node* span = band; span && span->rect.top == top; span = span->next)
        span->rect.top = y;
    spliceBefore(band, upper, tail, count);
    return upper;
}

// Adds the columns [r.left, r.right) to the band's spans; a span that
// overlaps or touches them grows and swallows the spans it reaches. Returns
// the band's (possibly new) first node.
Region::Node* Region::insertSpan(Node* band, const Rect& r) {
    const std::int32_t top = band->rect.top;
    const std::int32_t bottom = band->rect.bottom;
    Node* span = band;
    for (; span && span->rect.top == top; span = span->next) {
        if (r.right < span->rect.left) {
            Node* node = newNode({r.left, top, r.right, bottom});
            linkBefore(span, node);
            return span == band ? node : band;
        }
        if (span->rect.right < r.left)
            continue;
        span->rect.left = std::min(span->rect.left, r.left);
        span->rect.right = std::max(span->rect.right, r.right);
        while (span->next && span->next->rect.top == top &&
               span->next->rect.left <= span->rect.right) {
            span->rect.right = std::max(span->rect.right, span->next->rect.right);
            removeNode(span->next);
        }
        return band;
    }
    linkBefore(span, newNode({r.left, top, r.right, bottom}));
    return band;
}

// Joins band to the band in front of it when that one touches it and has the
// same spans.
void Region::mergeWithPrevious(Node* band, Node* previousBand) {
    if (previousBand->rect.bottom != band->rect.top || !DETAIL::sameSpans(previousBand, band))
        return;
    const std::int32_t top = previousBand->rect.top;
    const std::int32_t bandTop = band->rect.top;
    for (Node* span = band; span && span->rect.top == bandTop; span = span->next)
        span->rect.top = top;
    while (previousBand != band) {
        Node* next = previousBand->next;
        removeNode(previousBand);
        previousBand = next;
    }
}

// ---- union and intersection ------------------------------------------------

void Region::unite(const Region& a, const Region& b) {
    if (&a == &b || a.isEmpty())
        return assign(b);
    if (b.isEmpty())
        return assign(a);
    if (a.isSingleRect() && a.m_bounds.contains(b.m_bounds))
        return assign(a);
    if (b.isSingleRect() && b.m_bounds.contains(a.m_bounds))
        return assign(b);
    combine(a, b, true);
}

void Region::intersect(const Region& a, const Region& b) {
    if (a.isEmpty() || b.isEmpty() || !a.m_bounds.overlaps(b.m_bounds))
        return clear();
    if (&a == &b)
        return assign(a);
    if (a.isSingleRect()) {
        if (b.isSingleRect())
            return setRect(a.m_bounds.intersection(b.m_bounds));
        if (a.m_bounds.contains(b.m_bounds))
            return assign(b);
    } else if (b.isSingleRect() && b.m_bounds.contains(a.m_bounds)) {
        return assign(a);
    }
    combine(a, b, false);
}

// The general case: built in a temporary when this region is an operand,
// otherwise in place, reusing this region's nodes; running out of nodes then
// keeps what was built.
void Region::combine(const Region& a, const Region& b, bool isUnion) {
    if (&a == this || &b == this) {
        Region result(*m_pool);
        result.build(a, b, isUnion, nullptr);
        moveFrom(result);
        return;
    }
    Node* spare = m_first;
    m_first = m_last = nullptr;
    m_count = 0;
    m_bounds = {};
    try {
        build(a, b, isUnion, spare);
    } catch (...) {
        recomputeBounds();
        throw;
    }
}

void Region::build(const Region& a, const Region& b, bool isUnion, Node* spare) {
    // An operand without a list takes part as one node holding its bounds.
    const Node aSingle{nullptr, nullptr, a.m_bounds};
    const Node bSingle{nullptr, nullptr, b.m_bounds};
    const Node* aFirst = a.m_first ? a.m_first : &aSingle;
    const Node* bFirst = b.m_first ? b.m_first : &bSingle;
    DETAIL::RegionCombiner combiner(*this, spare);
    if (isUnion)
        combiner.unite(aFirst, bFirst);
    else
        combiner.intersect(aFirst, bFirst);
}

} // namespace Lumo::GP
