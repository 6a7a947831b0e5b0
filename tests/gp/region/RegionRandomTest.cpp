// Random sequences of region operations, checked after every step against
// pixman's regions: the same pixels, the bounding rectangle equal to the
// extents, and well-formed bands.
#include "gp/region/Region.h"

#include "RegionChecks.h"

#include <array>
#include <gtest/gtest.h>
#include <pixman.h>
#include <random>
#include <string>
#include <vector>

using namespace Lumo::GP;
using RegionChecks::invariantError;

namespace {

// A pixman region that follows one of ours.
struct Reference {
    // The region is initialized empty here and finalized in the destructor. Copying is deleted so
    // that no two objects ever finalize the same pixman region.
    pixman_region32_t r;
    Reference() { pixman_region32_init(&r); }
    ~Reference() { pixman_region32_fini(&r); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
};

// Empty when the region has the reference's pixels and extents.
std::string mismatch(const Region& region, const Reference& reference) {
    pixman_region32_t ours;
    // A simple region is rebuilt from its bounds alone; any other region is rebuilt from the
    // rectangle of each of its nodes.
    if (region.isSimple()) {
        const Rect& b = region.bounds();
        pixman_region32_init_rect(&ours, b.left, b.top, b.right - b.left, b.bottom - b.top);
    } else {
        std::vector<pixman_box32_t> boxes;
        for (const Rect& r : region)
            boxes.push_back({r.left, r.top, r.right, r.bottom});
        pixman_region32_init_rects(&ours, boxes.data(), int(boxes.size()));
    }
    // Two one-way subtractions find the difference. Ours minus the reference gives extra pixels,
    // and the reference minus ours gives missing ones. The one diff region is reused for both.
    pixman_region32_t diff;
    pixman_region32_init(&diff);
    pixman_region32_subtract(&diff, &ours, &reference.r);
    bool extra = pixman_region32_not_empty(&diff);
    pixman_region32_subtract(&diff, &reference.r, &ours);
    bool missing = pixman_region32_not_empty(&diff);
    pixman_region32_fini(&diff);
    pixman_region32_fini(&ours);
    std::string out;
    if (extra)
        out += "pixels not in the reference; ";
    if (missing)
        out += "reference pixels missing; ";
    // An empty reference is compared with the all-zero Rect rather than with pixman's extents, so
    // an empty region of ours must keep zero bounds.
    const pixman_box32_t* e = pixman_region32_extents(&reference.r);
    const Rect extents =
        pixman_region32_not_empty(&reference.r) ? Rect{e->x1, e->y1, e->x2, e->y2} : Rect{};
    if (region.bounds() != extents)
        out += "bounds differ from the extents; ";
    // The band checks are appended, so one string carries every problem found.
    return out + invariantError(region);
}

// Keeps three of our regions and three pixman regions in step by applying each random operation to
// both with the same indices. The indices may repeat, so calls where the destination is also an
// operand come up often.
class Sequence {
public:
    explicit Sequence(unsigned seed) : m_random(seed) {}

    // Runs one random step; returns its description.
    std::string step() {
        const int i = pick(), j = pick(), k = pick();
        // Twelve outcomes weight the operations: addRect gets 3 in 12, unite and intersect 2 each,
        // and setRect, translate, copy, move and clear (the default) 1 each.
        switch (m_random() % 12) {
        case 0:
        case 1:
        case 2: {
            const Rect r = randomRect();
            m_ours[i].addRect(r);
            // Ours is given empty rectangles too, while pixman is not. The check that follows then
            // demands that such an addRect changes no pixel.
            if (!r.isEmpty())
                pixman_region32_union_rect(&m_refs[i].r, &m_refs[i].r, r.left, r.top,
                                           unsigned(r.right - r.left), unsigned(r.bottom - r.top));
            return "addRect " + std::to_string(i);
        }
        case 3: {
            const Rect r = randomRect();
            m_ours[i].setRect(r);
            // An empty rectangle clears the reference, so setRect on ours must likewise leave an
            // empty region with zero bounds.
            if (r.isEmpty())
                pixman_region32_clear(&m_refs[i].r);
            else
                pixman_region32_reset(&m_refs[i].r, box(r));
            return "setRect " + std::to_string(i);
        }
        case 4:
        case 5:
            m_ours[i].unite(m_ours[j], m_ours[k]);
            pixman_region32_union(&m_refs[i].r, &m_refs[j].r, &m_refs[k].r);
            return "unite " + names(i, j, k);
        case 6:
        case 7:
            m_ours[i].intersect(m_ours[j], m_ours[k]);
            pixman_region32_intersect(&m_refs[i].r, &m_refs[j].r, &m_refs[k].r);
            return "intersect " + names(i, j, k);
        case 8: {
            // m_random() % 13 gives 0 to 12, so each offset runs from -6 to 6.
            const int dx = int(m_random() % 13) - 6, dy = int(m_random() % 13) - 6;
            m_ours[i].translate(dx, dy);
            pixman_region32_translate(&m_refs[i].r, dx, dy);
            return "translate " + std::to_string(i);
        }
        case 9:
            m_ours[i] = m_ours[j];
            pixman_region32_copy(&m_refs[i].r, &m_refs[j].r);
            return "copy " + names(i, j, j);
        case 10:
            m_ours[i] = std::move(m_ours[j]);
            // A self-move leaves the reference as it is. Otherwise the reference of the source is
            // cleared, because the moved-from region must then check as empty.
            if (i != j) {
                pixman_region32_copy(&m_refs[i].r, &m_refs[j].r);
                pixman_region32_clear(&m_refs[j].r);
            }
            return "move " + names(i, j, j);
        default:
            m_ours[i].clear();
            pixman_region32_clear(&m_refs[i].r);
            return "clear " + std::to_string(i);
        }
    }

    std::string check() const {
        std::string out;
        for (int i = 0; i < kRegions; ++i) {
            std::string m = mismatch(m_ours[i], m_refs[i]);
            if (!m.empty())
                out += "region " + std::to_string(i) + ": " + m;
        }
        return out;
    }

private:
    static constexpr int kRegions = 3;

    int pick() { return int(m_random() % kRegions); }

    // Small coordinates, so rectangles often touch, share edges or nest.
    Rect randomRect() {
        // Left and top fall between -4 and 35, and widths and heights between 1 and 16.
        const int left = int(m_random() % 40) - 4, top = int(m_random() % 40) - 4;
        // About one draw in 16 gives a zero-width rectangle, so empty input comes up.
        if (m_random() % 16 == 0)
            return {left, top, left, top + 5};
        return {left, top, left + 1 + int(m_random() % 16), top + 1 + int(m_random() % 16)};
    }

    // Returns a pointer into one static box, which stays valid only until the next call.
    static pixman_box32_t* box(const Rect& r) {
        static pixman_box32_t b;
        b = {r.left, r.top, r.right, r.bottom};
        return &b;
    }

    static std::string names(int i, int j, int k) {
        return std::to_string(i) + " <- " + std::to_string(j) + ", " + std::to_string(k);
    }

    std::mt19937 m_random;
    std::array<Region, kRegions> m_ours;
    std::array<Reference, kRegions> m_refs;
};

} // namespace

TEST(RegionRandomTest, EveryStepMatchesPixman) {
    constexpr unsigned kSequences = 3000;
    constexpr int kSteps = 24;
    // Seeds 1 to 3000 each drive a fresh sequence of 24 steps, so a failure reported with its seed
    // and step can be replayed exactly.
    for (unsigned seed = 1; seed <= kSequences; ++seed) {
        Sequence sequence(seed);
        for (int step = 0; step < kSteps; ++step) {
            const std::string what = sequence.step();
            const std::string problem = sequence.check();
            // ASSERT stops the test at the first mismatch, because every later step would build on
            // the broken state.
            ASSERT_EQ(problem, "") << "seed " << seed << " step " << step << ": " << what;
        }
    }
}
