#pragma once
// Builds the union or the intersection of two band lists into an empty
// destination region, band by band from the top. Each band produced is joined
// to the one above it when the two touch and have the same spans.
#include "gp/Region.h"

namespace Lumo::GP::DETAIL {

class RegionCombiner {
public:
    explicit RegionCombiner(Region& destination) : m_destination(destination) {}

    // a and b are the first nodes of the operands' lists.
    void unite(const Region::Node* a, const Region::Node* b);
    void intersect(const Region::Node* a, const Region::Node* b);

private:
    using Node = Region::Node;
    using Overlap = void (RegionCombiner::*)(const Node*, const Node*, const Node*, const Node*,
                                             std::int32_t, std::int32_t);

    void run(const Node* a, const Node* b, bool keepA, bool keepB, Overlap overlap);
    void appendBand(const Node* band, std::int32_t top, std::int32_t bottom);
    void appendSpan(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom);
    void finishBand();
    void appendRest(const Node* node);

    void uniteBands(const Node* a, const Node* aEnd, const Node* b, const Node* bEnd,
                    std::int32_t top, std::int32_t bottom);
    void intersectBands(const Node* a, const Node* aEnd, const Node* b, const Node* bEnd,
                        std::int32_t top, std::int32_t bottom);

    Region& m_destination;
    Node* m_previous = nullptr;
    std::uint32_t m_previousCount = 0;
    Node* m_bandStart = nullptr;
    std::uint32_t m_bandCount = 0;
};

} // namespace Lumo::GP::DETAIL
