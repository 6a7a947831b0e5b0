#pragma once
// Builds the union or the intersection of two band lists into an empty
// destination region, band by band from the top. Each band produced is joined
// to the one above it when the two touch and have the same spans. Nodes are
// taken first from a chain of spare nodes (the destination's previous list,
// and nodes freed by joining bands) and only then from the pool, a growing
// batch at a time; spares left over go back to the pool together at the end.
#include "gp/region/Region.h"

namespace Lumo::GP::DETAIL {

class RegionCombiner {
public:
    // spare: a chain linked through next, owned from now on.
    RegionCombiner(Region& destination, Region::Node* spare)
        : m_destination(destination), m_spare(spare) {}
    ~RegionCombiner();
    RegionCombiner(const RegionCombiner&) = delete;
    RegionCombiner& operator=(const RegionCombiner&) = delete;

    // a and b are the first nodes of the operands' lists.
    void unite(const Region::Node* a, const Region::Node* b);
    void intersect(const Region::Node* a, const Region::Node* b);

private:
    using Node = Region::Node;

    // An operand's current band. Finding where a band ends means walking its
    // spans, so the cursor remembers the furthest span already walked.
    struct Cursor {
        const Node* band;
        std::int32_t top;
        const Node* reached;
        std::uint32_t depth;

        explicit Cursor(const Node* first) { start(first); }
        void start(const Node* first);
        bool inBand(const Node* node) const { return node && node->rect.top == top; }
        void walked(const Node* stop, std::uint32_t count);
        void walkedToEnd(const Node* end);
        void next();
    };

    template <class Overlap>
    void run(const Node* a, const Node* b, bool keepA, bool keepB, Overlap overlap);
    void appendBand(Cursor& band, std::int32_t top, std::int32_t bottom);
    inline void appendSpan(std::int32_t left, std::int32_t right, std::int32_t top,
                           std::int32_t bottom);
    void takeSpares();
    void finishBand();
    void extendBy(const Rect& rect);
    void appendRest(const Node* node);

    void uniteBands(Cursor& a, Cursor& b, std::int32_t top, std::int32_t bottom);
    void intersectBands(Cursor& a, Cursor& b, std::int32_t top, std::int32_t bottom);

    Region& m_destination;
    static constexpr std::uint32_t kFirstBatch = 16;
    static constexpr std::uint32_t kMaximumBatch = 512;

    Node* m_spare;
    std::uint32_t m_batch = kFirstBatch;
    Rect m_extent{};
    Node* m_previous = nullptr;
    std::uint32_t m_previousCount = 0;
    Node* m_bandStart = nullptr;
    std::uint32_t m_bandCount = 0;
};

} // namespace Lumo::GP::DETAIL
