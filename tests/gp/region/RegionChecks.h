#pragma once
// Shared checks of the region tests: the band invariants and printing.
#include "gp/region/Region.h"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Lumo::GP {

inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "[" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "]";
}

} // namespace Lumo::GP

namespace RegionChecks {

using Lumo::GP::Rect;
using Lumo::GP::Region;

inline std::vector<Rect> nodes(const Region& region) {
    return {region.begin(), region.end()};
}

// Empty when the list is well formed: links and count agree, bands are
// ordered and apart, spans in a band are ordered with a pixel between them,
// and the bounding rectangle fits the region's form.
inline std::string invariantError(const Region& region) {
    std::ostringstream err;
    std::uint32_t length = 0;
    const Region::Node* previous = nullptr;
    for (const Region::Node* n = region.firstNode(); n; previous = n, n = n->next) {
        ++length;
        const Rect& r = n->rect;
        if (n->prev != previous)
            err << "broken back link at node " << length << "; ";
        if (r.isEmpty())
            err << "empty node " << length << "; ";
        if (!previous)
            continue;
        const Rect& p = previous->rect;
        if (r.top == p.top) {
            if (r.bottom != p.bottom)
                err << "band bottoms differ at node " << length << "; ";
            if (!(p.right < r.left))
                err << "spans not apart at node " << length << "; ";
        } else if (r.top < p.bottom) {
            err << "bands out of order or overlapping at node " << length << "; ";
        }
    }
    if (previous != region.lastNode())
        err << "last node wrong; ";
    if (length != region.count())
        err << "count " << region.count() << " but " << length << " nodes; ";
    const Rect& b = region.bounds();
    if (!region.firstNode()) {
        if (b.isEmpty() && b != Rect{})
            err << "empty region with non-zero bounds; ";
    } else {
        Rect extent = region.firstNode()->rect;
        for (const Rect& r : region)
            extent = extent.extendedBy(r);
        if (b != extent)
            err << "bounds are not the extent of the nodes; ";
    }
    return err.str();
}

} // namespace RegionChecks
