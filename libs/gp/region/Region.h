#pragma once
// A set of pixels kept as a doubly linked list of non-overlapping rectangles
// in banded order: the repaint areas of the widget toolkit and the window
// layer. A band is a run of nodes with the same top and bottom; bands follow
// one another by top without overlapping (they may touch), and the spans of a
// band follow one another by left with at least one pixel between them.
//
// A region is empty (no list, zero bounds), simple (no list, its pixels are
// exactly its non-empty bounding rectangle) or listed (one or more nodes, the
// bounding rectangle is their extent). Nodes come from a RegularAllocator
// pool: the shared RegionNodePool unless a pool is given. Running the pool
// out of memory raises std::bad_alloc; the region then still holds a valid
// list with what was produced so far and a bounding rectangle that fits it.
#include "gp/Rect.h"
#include "gp/region/RegularAllocator.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace Lumo::GP {

namespace DETAIL {
class RegionCombiner;
}

class Region {
public:
    struct Node {
        Node* prev;
        Node* next;
        Rect rect;
    };

    // Visits the rectangles of the list, first to last. A simple region has
    // none: its one rectangle is bounds().
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Rect;
        using difference_type = std::ptrdiff_t;
        using pointer = const Rect*;
        using reference = const Rect&;

        const_iterator() = default;
        explicit const_iterator(const Node* node) : m_node(node) {}
        reference operator*() const { return m_node->rect; }
        pointer operator->() const { return &m_node->rect; }
        const_iterator& operator++() {
            m_node = m_node->next;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            m_node = m_node->next;
            return old;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        const Node* m_node = nullptr;
    };

    Region();
    explicit Region(DA::RegularAllocator& pool);
    ~Region();
    // A copy draws from the source's pool.
    Region(const Region& other);
    Region(Region&& other) noexcept;
    // Copying reuses this region's nodes; moving takes over the source's
    // list (copying it when the two regions draw from different pools). The
    // source of a move is left empty.
    Region& operator=(const Region& other);
    Region& operator=(Region&& other);

    void clear();
    void setRect(const Rect& rect);
    void addRect(const Rect& rect);
    // This region becomes a ∪ b or a ∩ b; either operand may be this region.
    void unite(const Region& a, const Region& b);
    void intersect(const Region& a, const Region& b);
    // Moves every rectangle; raises std::overflow_error, changing nothing,
    // when a coordinate would leave the 32-bit range.
    void translate(std::int32_t dx, std::int32_t dy);

    const Rect& bounds() const { return m_bounds; }
    bool isEmpty() const { return m_bounds.isEmpty(); }
    bool isSimple() const { return !m_first && !m_bounds.isEmpty(); }
    // Non-empty with at most one node: its pixels are its bounding rectangle.
    bool isSingleRect() const { return !m_bounds.isEmpty() && m_count <= 1; }
    std::uint32_t count() const { return m_count; }
    const Node* firstNode() const { return m_first; }
    const Node* lastNode() const { return m_last; }
    const_iterator begin() const { return const_iterator(m_first); }
    const_iterator end() const { return const_iterator(); }
    DA::RegularAllocator& pool() const { return *m_pool; }

private:
    friend class DETAIL::RegionCombiner;

    // Copies needing at least this many new nodes take them as one run.
    static constexpr std::uint32_t kRunMinimum = 16;

    Node* newNode(const Rect& rect);
    void freeNode(Node* node);
    Node* takeNodes(std::uint32_t count, std::uint32_t& taken);
    void freeNodes(Node* head);
    void linkBefore(Node* position, Node* node);
    void spliceBefore(Node* position, Node* head, Node* tail, std::uint32_t count);
    void removeNode(Node* node);
    void releaseFrom(Node* node, std::uint32_t kept);
    void releaseList();
    void recomputeBounds();

    void copyFrom(const Region& source);
    void appendCopies(const Node* node, std::uint32_t count);
    void appendRun(Node* run, const Node* node, std::uint32_t count);
    void moveFrom(Region& source);
    void assign(const Region& source);

    void insertRect(Rect rect);
    Node* placeAbove(Node* band, Node* previousBand, const Rect& rect);
    Node* copyBand(const Node* band, std::int32_t top, std::int32_t bottom, Node*& tail,
                   std::uint32_t& count);
    Node* splitBand(Node* band, std::int32_t y);
    Node* insertSpan(Node* band, const Rect& rect);
    void mergeWithPrevious(Node* band, Node* previousBand);

    void combine(const Region& a, const Region& b, bool isUnion);
    void build(const Region& a, const Region& b, bool isUnion, Node* spare);

    Node* m_first = nullptr;
    Node* m_last = nullptr;
    std::uint32_t m_count = 0;
    Rect m_bounds;
    DA::RegularAllocator* m_pool;
};

static_assert(sizeof(Region::Node) == 32, "region nodes are the pool's 32-byte elements");

} // namespace Lumo::GP
