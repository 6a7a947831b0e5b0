/*
 * Tests the band-list region. It covers the addRect fast paths and how bands are built, unite and
 * intersect with the destination as an operand, translate refusing to overflow, copies and moves
 * that reuse or take over nodes, what is kept when the node pool runs dry, and the shared pool's
 * use count and its use from several threads. Results are compared as pixel sets, as exact node
 * layouts in band order, and against the invariants from RegionChecks.
 */
#include "gp/region/Region.h"

#include "RegionChecks.h"
#include "gp/region/RegionNodePool.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace Lumo::GP;
using RegionChecks::invariantError;
using RegionChecks::nodes;
using Rects = std::vector<Rect>;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Expands rectangles into a set of (x, y) pixels with right and bottom excluded. Overlapping
// rectangles count once, and an empty or inverted rectangle adds nothing.
Pixels pixelsOf(const Rects& rects) {
    Pixels out;
    for (const Rect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.insert({x, y});
    return out;
}

Pixels pixelsOf(const Region& region) {
    // A simple region is read from its bounds alone, not from its node list.
    return pixelsOf(region.isSimple() ? Rects{region.bounds()} : nodes(region));
}

// Builds the region by successive addRect calls, so the resulting layout depends on the order of
// the rectangles.
Region regionOf(const Rects& rects) {
    Region region;
    for (const Rect& r : rects)
        region.addRect(r);
    return region;
}

// Node addresses show whether a copy or move reused, kept or replaced the nodes.
std::vector<const Region::Node*> nodeAddresses(const Region& region) {
    std::vector<const Region::Node*> out;
    for (const Region::Node* n = region.firstNode(); n; n = n->next)
        out.push_back(n);
    return out;
}

// A pool whose blocks of four nodes come from a byte budget.
class BudgetPool : public DA::RegularAllocator {
public:
    // Element size 32, with blocks of four that never grow past four. The byte budget buys whole
    // blocks for the given number of nodes.
    explicit BudgetPool(std::size_t nodes) : RegularAllocator(32, 4, 4), m_budget(blocks(nodes)) {}
    // A request larger than the budget left returns null. The tests expect regions to see this as
    // std::bad_alloc.
    void* allocateRaw(std::size_t bytes) override {
        if (bytes > m_budget)
            return nullptr;
        m_budget -= bytes;
        return RegularAllocator::allocateRaw(bytes);
    }

private:
    // (nodes + 3) / 4 rounds up to whole blocks, and each block costs 4 slots of 40 bytes plus 56,
    // that is 216. So BudgetPool(8) gets 432 bytes and BudgetPool(24) gets 1296.
    static std::size_t blocks(std::size_t nodes) { return (nodes + 3) / 4 * (4 * 40 + 56); }
    std::size_t m_budget;
};

} // namespace

TEST(RegionTest, AddRectFastPathsKeepTheRegionSimple) {
    struct Case {
        const char* what;
        Rect added;
        Rect bounds;
    };
    const Rect start{10, 10, 20, 20};
    const Case cases[] = {
        {"empty rectangle", {15, 15, 15, 30}, start},
        {"inverted rectangle", {30, 30, 5, 5}, start},
        {"inside", {12, 12, 18, 20}, start},
        {"equal", start, start},
        {"covering", {0, 10, 20, 25}, {0, 10, 20, 25}},
    };
    // Empty, inverted, inside and equal rectangles add no pixel, so the start stays as it was. A
    // covering rectangle replaces it, and the region stays simple in every case.
    for (const Case& c : cases) {
        Region region;
        region.setRect(start);
        region.addRect(c.added);
        EXPECT_TRUE(region.isSimple()) << c.what;
        EXPECT_EQ(region.bounds(), c.bounds) << c.what;
    }
    Region empty;
    empty.addRect({1, 2, 3, 4});
    EXPECT_TRUE(empty.isSimple());
    EXPECT_EQ(empty.bounds(), (Rect{1, 2, 3, 4}));
}

TEST(RegionTest, AddRectBuildsTheExpectedBands) {
    struct Case {
        const char* what;
        Rects added;
        Rects layout;
        Rect bounds;
    };
    // Each case gives rectangles in the order added, the nodes expected in band order, and the
    // bounds. For example, {0,0,10,30} then {20,10,30,20} splits the tall band at 10 and 20; the
    // middle band gets the second span, giving four nodes.
    const Case cases[] = {
        {"part below the last band is appended, not merged",
         {{0, 0, 10, 10}, {0, 10, 10, 20}},
         {{0, 0, 10, 10}, {0, 10, 10, 20}},
         {0, 0, 10, 20}},
        {"a gap joins the one-span band below it without a new node",
         {{0, 10, 10, 20}, {20, 40, 30, 50}, {0, 0, 10, 10}},
         {{0, 0, 10, 20}, {20, 40, 30, 50}},
         {0, 0, 30, 50}},
        {"a gap between two matching one-span bands joins all three",
         {{0, 0, 10, 5}, {0, 10, 10, 20}, {0, 5, 10, 10}},
         {{0, 0, 10, 20}},
         {0, 0, 10, 20}},
        {"a gap above a band with other columns is a band of its own",
         {{0, 10, 10, 20}, {20, 40, 30, 50}, {0, 0, 5, 10}},
         {{0, 0, 5, 10}, {0, 10, 10, 20}, {20, 40, 30, 50}},
         {0, 0, 30, 50}},
        {"touching spans join",
         {{0, 0, 10, 10}, {10, 0, 20, 10}},
         {{0, 0, 20, 10}},
         {0, 0, 20, 10}},
        {"spans one pixel apart stay apart",
         {{0, 0, 10, 10}, {11, 0, 20, 10}},
         {{0, 0, 10, 10}, {11, 0, 20, 10}},
         {0, 0, 20, 10}},
        {"a span bridging two spans swallows both",
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {5, 0, 40, 10}},
         {{0, 0, 50, 10}},
         {0, 0, 50, 10}},
        {"a band is split where the rectangle starts and ends",
         {{0, 0, 10, 30}, {20, 10, 30, 20}},
         {{0, 0, 10, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 10, 30}},
         {0, 0, 30, 30}},
        {"a band that comes to equal the one above is merged into it",
         {{0, 0, 10, 5}, {0, 5, 5, 10}, {5, 5, 10, 10}},
         {{0, 0, 10, 10}},
         {0, 0, 10, 10}},
        {"a band split at the top is not merged upwards",
         {{0, 0, 10, 10}, {0, 10, 5, 20}, {5, 15, 10, 20}},
         {{0, 0, 10, 10}, {0, 10, 5, 15}, {0, 15, 10, 20}},
         {0, 0, 10, 20}},
        {"a rectangle inside one span leaves the band alone",
         {{0, 0, 10, 10}, {20, 5, 30, 15}, {2, 2, 8, 4}},
         {{0, 0, 10, 5}, {0, 5, 10, 10}, {20, 5, 30, 10}, {20, 10, 30, 15}},
         {0, 0, 30, 15}},
    };
    // Besides the exact layout, each case must pass the invariants and cover exactly the added
    // pixels.
    for (const Case& c : cases) {
        Region region = regionOf(c.added);
        EXPECT_EQ(nodes(region), c.layout) << c.what;
        EXPECT_EQ(region.count(), c.layout.size()) << c.what;
        EXPECT_EQ(region.bounds(), c.bounds) << c.what;
        EXPECT_EQ(invariantError(region), "") << c.what;
        EXPECT_EQ(pixelsOf(region), pixelsOf(c.added)) << c.what;
    }
}

TEST(RegionTest, UniteAndIntersectAllowTheDestinationAsOperand) {
    const Rects aRects{{0, 0, 10, 10}, {20, 5, 30, 15}};
    const Rects bRects{{5, 5, 25, 8}, {0, 12, 40, 20}};
    const Rects united{{0, 0, 10, 5},   {0, 5, 30, 8},    {0, 8, 10, 10},
                       {20, 8, 30, 10}, {20, 10, 30, 12}, {0, 12, 40, 20}};
    const Rects common{{5, 5, 10, 8}, {20, 5, 25, 8}, {20, 12, 30, 15}};
    for (bool isUnion : {true, false}) {
        const Pixels expected = pixelsOf(isUnion ? united : common);
        auto apply = [isUnion](Region& dst, const Region& a, const Region& b) {
            isUnion ? dst.unite(a, b) : dst.intersect(a, b);
        };
        const Region a0 = regionOf(aRects), b0 = regionOf(bRects);
        // fresh starts with unrelated content that must be replaced. a is then destination and
        // first operand.
        Region a = a0, b = b0, fresh;
        fresh.addRect({100, 100, 110, 110});
        apply(fresh, a, b);
        apply(a, a, b);
        // b is destination and second operand. a0 supplies the original first operand, because a
        // was overwritten just above.
        apply(b, a0, b);
        for (const Region* r : {&fresh, &a, &b}) {
            EXPECT_EQ(invariantError(*r), "");
            EXPECT_EQ(pixelsOf(*r), expected) << (isUnion ? "union" : "intersection");
            EXPECT_EQ(nodes(*r), isUnion ? united : common);
        }
        Region same = a0;
        // The destination and both operands are one region; union or intersection with itself must
        // leave its pixels unchanged.
        apply(same, same, same);
        EXPECT_EQ(pixelsOf(same), pixelsOf(aRects));
    }
    // Bands that end up equal and touching are joined into one.
    Region joined;
    // The bands come out as 0-5, 5-10 and 10-20, each with the span 0-10. Because they are equal
    // and touch, they become the single node {0,0,10,20}.
    joined.unite(regionOf({{0, 0, 10, 10}}), regionOf({{0, 5, 10, 20}, {30, 30, 31, 31}}));
    EXPECT_EQ(nodes(joined), (Rects{{0, 0, 10, 20}, {30, 30, 31, 31}}));
}

TEST(RegionTest, UniteFastPathsCopyTheCoveringOperand) {
    Region big, listed = regionOf({{2, 2, 4, 4}, {6, 6, 8, 8}}), empty, dst;
    big.setRect({0, 0, 10, 10});
    // A simple operand whose bounds contain the other operand's yields a simple result equal to
    // it, in either order.
    dst.unite(big, listed);
    EXPECT_TRUE(dst.isSimple());
    EXPECT_EQ(dst.bounds(), (Rect{0, 0, 10, 10}));
    dst.unite(listed, big);
    EXPECT_TRUE(dst.isSimple());
    // An empty operand makes the result a copy of the other operand's nodes.
    dst.unite(empty, listed);
    EXPECT_EQ(nodes(dst), nodes(listed));
    dst.unite(listed, empty);
    EXPECT_EQ(nodes(dst), nodes(listed));
    // Two empty operands must also reset bounds left over from dst's earlier content.
    dst.unite(empty, empty);
    EXPECT_TRUE(dst.isEmpty());
    EXPECT_EQ(dst.bounds(), Rect{});
}

TEST(RegionTest, IntersectFastPaths) {
    Region a, b, dst;
    a.setRect({0, 0, 10, 10});
    b.setRect({5, 5, 20, 20});
    // Two simple operands intersect to the simple overlap {5,5,10,10}.
    dst.intersect(a, b);
    EXPECT_TRUE(dst.isSimple());
    EXPECT_EQ(dst.bounds(), (Rect{5, 5, 10, 10}));

    const Region listed = regionOf({{2, 2, 4, 4}, {6, 6, 8, 8}});
    using Operands = std::pair<const Region*, const Region*>;
    // A simple operand that covers the listed operand's bounds gives back the listed nodes in
    // either order.
    for (auto [x, y] : {Operands{&a, &listed}, Operands{&listed, &a}}) {
        dst.intersect(*x, *y);
        EXPECT_EQ(nodes(dst), nodes(listed));
        EXPECT_EQ(dst.bounds(), listed.bounds());
    }
}

TEST(RegionTest, RegionsThatOnlyTouchIntersectToNothing) {
    struct Case {
        const char* what;
        Rects a, b;
    };
    const Case cases[] = {
        {"simple, side by side", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}},
        {"simple, one above the other", {{0, 0, 10, 10}}, {{0, 10, 10, 20}}},
        {"listed, bounds overlap but spans only touch",
         {{0, 0, 10, 10}, {20, 0, 30, 10}},
         {{10, 0, 20, 10}, {30, 5, 40, 20}}},
        {"listed, bands only touch", {{0, 0, 10, 10}, {20, 20, 30, 30}}, {{0, 10, 30, 20}}},
    };
    for (const Case& c : cases) {
        // dst starts with two nodes, so emptying it must also bring count to 0 and bounds to zero.
        Region dst = regionOf({{50, 50, 60, 60}, {70, 70, 80, 80}});
        // Right and bottom edges are excluded, so rectangles that only share an edge have no
        // common pixel.
        dst.intersect(regionOf(c.a), regionOf(c.b));
        EXPECT_TRUE(dst.isEmpty()) << c.what;
        EXPECT_EQ(dst.count(), 0u) << c.what;
        EXPECT_EQ(dst.bounds(), Rect{}) << c.what;
    }
}

TEST(RegionTest, ClearAndTranslateKeepEmptyBoundsAtZero) {
    Region region = regionOf({{5, 5, 10, 10}, {20, 20, 30, 30}});
    region.clear();
    EXPECT_EQ(region.bounds(), Rect{});
    EXPECT_EQ(region.count(), 0u);
    // Translating an empty region must not move its zero bounds.
    region.translate(7, -3);
    EXPECT_EQ(region.bounds(), Rect{});
    // A zero-width rectangle makes setRect leave the region empty.
    region.setRect({3, 3, 3, 9});
    EXPECT_EQ(region.bounds(), Rect{});
}

TEST(RegionTest, TranslateMovesEveryRectangleOrRefusesToOverflow) {
    Region region = regionOf({{0, 0, 10, 10}, {20, 5, 30, 15}});
    const Rects before = nodes(region);
    region.translate(-5, 100);
    Rects moved;
    for (Rect r : before)
        moved.push_back({r.left - 5, r.top + 100, r.right - 5, r.bottom + 100});
    EXPECT_EQ(nodes(region), moved);
    EXPECT_EQ(region.bounds(), (Rect{-5, 100, 25, 115}));

    // With right edges at most 25, adding INT32_MAX - 10 overflows, and adding INT32_MIN to left
    // -5 underflows. Both throw and must leave nodes and bounds untouched.
    EXPECT_THROW(region.translate(INT32_MAX - 10, 0), std::overflow_error);
    EXPECT_THROW(region.translate(INT32_MIN, 0), std::overflow_error);
    EXPECT_EQ(nodes(region), moved);
    EXPECT_EQ(region.bounds(), (Rect{-5, 100, 25, 115}));
}

TEST(RegionTest, CopyReusesTheDestinationsNodes) {
    Region dst = regionOf({{0, 0, 1, 1}, {0, 2, 1, 3}, {0, 4, 1, 5}, {0, 6, 1, 7}});
    const auto held = nodeAddresses(dst);
    const Region source = regionOf({{10, 10, 20, 20}, {30, 30, 40, 40}});
    // The two-node source is copied into the first two of dst's four nodes, in their order.
    dst = source;
    EXPECT_EQ(nodes(dst), nodes(source));
    EXPECT_EQ(dst.bounds(), source.bounds());
    EXPECT_EQ(nodeAddresses(dst), (std::vector{held[0], held[1]}));

    const Region longer = regionOf({{0, 0, 1, 1}, {0, 2, 1, 3}, {0, 4, 1, 5}});
    // Three rectangles into a two-node dst: the first node is kept and the list grows.
    dst = longer;
    EXPECT_EQ(nodes(dst), nodes(longer));
    EXPECT_EQ(dst.firstNode(), held[0]);
    EXPECT_EQ(invariantError(dst), "");

    Region single;
    single.setRect({1, 1, 2, 2});
    // A single-rectangle source makes the destination simple again.
    dst = single;
    EXPECT_TRUE(dst.isSimple());
    EXPECT_EQ(dst.bounds(), (Rect{1, 1, 2, 2}));
}

TEST(RegionTest, MoveTakesTheListAndEmptiesTheSource) {
    Region source = regionOf({{0, 0, 10, 10}, {20, 20, 30, 30}});
    const auto held = nodeAddresses(source);
    Region dst = regionOf({{5, 5, 6, 6}, {7, 7, 8, 8}});
    // Within one pool the move hands over the source's nodes themselves and leaves the source
    // empty with zero bounds.
    dst = std::move(source);
    EXPECT_EQ(nodeAddresses(dst), held);
    EXPECT_EQ(dst.bounds(), (Rect{0, 0, 30, 30}));
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(source.count(), 0u);
    EXPECT_EQ(source.bounds(), Rect{});

    Region constructed(std::move(dst));
    EXPECT_EQ(nodeAddresses(constructed), held);
    EXPECT_TRUE(dst.isEmpty());

    // A single-node source leaves a simple destination.
    Region oneNode = regionOf({{0, 0, 10, 10}, {0, 10, 10, 20}});
    Region one;
    one.intersect(oneNode, regionOf({{0, 0, 5, 5}, {8, 30, 9, 31}}));
    ASSERT_EQ(one.count(), 1u);
    dst = std::move(one);
    EXPECT_TRUE(dst.isSimple());
    EXPECT_EQ(dst.bounds(), (Rect{0, 0, 5, 5}));
    EXPECT_TRUE(one.isEmpty());
}

TEST(RegionTest, MoveBetweenPoolsCopiesTheNodes) {
    DA::RegularAllocator otherPool(32, 16, 16);
    Region source = regionOf({{0, 0, 10, 10}, {20, 20, 30, 30}});
    Region dst(otherPool);
    // dst draws from another pool, so the rectangles arrive as copies and the source is still
    // emptied.
    dst = std::move(source);
    EXPECT_EQ(nodes(dst), (Rects{{0, 0, 10, 10}, {20, 20, 30, 30}}));
    EXPECT_TRUE(source.isEmpty());
    dst.clear();
}

TEST(RegionTest, RunningOutOfNodesKeepsWhatWasBuilt) {
    const Region a =
        regionOf({{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {6, 0, 7, 1}, {8, 0, 9, 1}});
    const Region b =
        regionOf({{0, 2, 1, 3}, {2, 2, 3, 3}, {4, 2, 5, 3}, {6, 2, 7, 3}, {8, 2, 9, 3}});
    Pixels all = pixelsOf(a);
    all.merge(pixelsOf(b));

    // The union needs ten nodes, five spans in each of two bands, but the budget buys two blocks
    // of four. It throws after eight.
    BudgetPool pool(8);
    Region dst(pool);
    EXPECT_THROW(dst.unite(a, b), std::bad_alloc);
    // The eight nodes built before the failure must form a well-formed region holding only pixels
    // of the union.
    EXPECT_EQ(invariantError(dst), "");
    EXPECT_EQ(dst.count(), 8u);
    const Pixels kept = pixelsOf(dst);
    EXPECT_EQ(kept.size(), 8u);
    EXPECT_TRUE(std::includes(all.begin(), all.end(), kept.begin(), kept.end()));

    // Built in a temporary: the destination, an operand, keeps its content.
    const Rects before = nodes(dst);
    EXPECT_THROW(dst.unite(dst, regionOf({{0, 5, 1, 6}})), std::bad_alloc);
    EXPECT_EQ(nodes(dst), before);
    dst.clear();
}

TEST(RegionTest, RunningOutOfNodesInABandSplitLosesNoPixel) {
    BudgetPool pool(4);
    Region region(pool);
    for (Rect r : {Rect{0, 0, 10, 10}, Rect{20, 0, 30, 10}, Rect{40, 0, 50, 10}})
        region.addRect(r);
    ASSERT_EQ(region.count(), 3u);
    const Rects before = nodes(region);
    // The new rectangle would split band 0-10 at 5 and 8, copying three spans into each new band,
    // while only one node is free. On failure the band must stay as it was.
    EXPECT_THROW(region.addRect({100, 5, 110, 8}), std::bad_alloc);
    EXPECT_EQ(nodes(region), before);
    EXPECT_EQ(region.bounds(), (Rect{0, 0, 50, 10}));
    region.clear();
}

TEST(RegionTest, RunningOutOfNodesInACopyKeepsAPrefix) {
    BudgetPool pool(8);
    Region dst(pool);
    Region ten;
    for (int i = 0; i < 10; ++i)
        ten.addRect({0, 2 * i, 1, 2 * i + 1});
    // Ten one-pixel bands into an eight-node budget: the assignment throws and keeps the first
    // eight rectangles in order.
    EXPECT_THROW(dst = ten, std::bad_alloc);
    const Rects all = nodes(ten);
    EXPECT_EQ(nodes(dst), Rects(all.begin(), all.begin() + 8));
    EXPECT_EQ(invariantError(dst), "");
    dst.clear();
}

// A copy needing many new nodes takes them as one run of slots; when the
// pool cannot give a run it takes what nodes it can, one at a time.
TEST(RegionTest, LongCopiesTakeARunOrFallBackToSingleNodes) {
    Region twenty;
    for (int i = 0; i < 20; ++i)
        twenty.addRect({0, 2 * i, 1, 2 * i + 1});
    const Rects all = nodes(twenty);

    BudgetPool roomy(24);
    Region copy(roomy);
    // A run of 20 costs 20 × 40 + 56 = 856 bytes, within 1296, so the nodes sit in consecutive
    // 40-byte slots.
    copy = twenty;
    EXPECT_EQ(nodes(copy), all);
    EXPECT_EQ(invariantError(copy), "");
    const auto addresses = nodeAddresses(copy);
    for (std::size_t i = 1; i < addresses.size(); ++i)
        EXPECT_EQ(reinterpret_cast<const char*>(addresses[i]) -
                      reinterpret_cast<const char*>(addresses[i - 1]),
                  40);
    copy.clear();

    BudgetPool tight(8);
    Region prefix(tight);
    // 432 bytes cannot hold the 856-byte run, so nodes come one at a time until eight have been
    // taken.
    EXPECT_THROW(prefix = twenty, std::bad_alloc);
    EXPECT_EQ(nodes(prefix), Rects(all.begin(), all.begin() + 8));
    EXPECT_EQ(invariantError(prefix), "");
    prefix.clear();
}

TEST(RegionTest, SharedPoolGivesBackItsBlocksWithTheLastUseCount) {
    // The use count goes to two. The pool keeps its blocks until the count falls back to zero,
    // even after the region has given its nodes back.
    RegionNodePool::acquire();
    RegionNodePool::acquire();
    {
        Region region = regionOf({{0, 0, 1, 1}, {0, 2, 1, 3}});
        EXPECT_GT(RegionNodePool::shared().totalBytes(), 0u);
    }
    RegionNodePool::release();
    EXPECT_EQ(RegionNodePool::useCount(), 1u);
    EXPECT_GT(RegionNodePool::shared().totalBytes(), 0u);
    RegionNodePool::release();
    EXPECT_EQ(RegionNodePool::useCount(), 0u);
    EXPECT_EQ(RegionNodePool::shared().totalBytes(), 0u);
}

// Regions on several threads draw from the one shared pool at once, taking
// and giving back whole chains of nodes; each thread's results must stay its
// own.
TEST(RegionTest, ThreadsUseTheSharedPoolAtOnce) {
    // Forty rectangles in seven columns nine apart, 5 to 8 wide, bands 3 apart and 4 high, so
    // neighbouring rectangles overlap and split bands.
    auto stripes = [](int offset) {
        Rects rects;
        for (int i = 0; i < 40; ++i)
            rects.push_back(
                {offset + (i % 7) * 9, i * 3, offset + (i % 7) * 9 + 5 + i % 4, i * 3 + 4});
        return rects;
    };
    auto work = [&stripes](int seed, Rects& out) {
        const Region a = regionOf(stripes(seed));
        const Region b = regionOf(stripes(seed + 3));
        Region result;
        // Each round creates and drops temporaries, so chains of nodes keep passing through the
        // shared pool.
        for (int round = 0; round < 100; ++round) {
            Region both;
            both.unite(a, b);
            Region copy(both);
            result.intersect(copy, a);
            result.unite(result, b);
        }
        out = nodes(result);
    };
    Rects expected[4];
    for (int t = 0; t < 4; ++t)
        work(t * 50, expected[t]);
    Rects got[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t * 50, std::ref(got[t]));
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(got[t], expected[t]) << "thread " << t;
}
