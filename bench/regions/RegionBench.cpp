// Damage regions of 1, 8, 64 and 512 random rectangles: building them,
// their union and intersection, and copying, each measured for our Region
// and for pixman's 32-bit region on the same inputs. Run with repetitions and
// random interleaving; ratios.py turns the JSON report into the table of
// bench/RESULTS.md.
#include "gp/region/Region.h"
#include "gp/region/RegionNodePool.h"

#include <benchmark/benchmark.h>
#include <pixman.h>
#include <random>
#include <vector>

using Lumo::GP::Rect;
using Lumo::GP::Region;

namespace {

// Rectangles the size of widgets and their parts in a 1280 x 800 window.
std::vector<Rect> damage(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        const int w = 4 + int(random() % 160), h = 4 + int(random() % 60);
        const int x = int(random() % (1280 - w)), y = int(random() % (800 - h));
        rects.push_back({x, y, x + w, y + h});
    }
    return rects;
}

// Each benchmark draws its nodes from a pool of its own, set up like the
// shared one, so where its nodes lie does not depend on what ran before.
struct Pool : Lumo::GP::DA::RegularAllocator {
    Pool()
        : RegularAllocator(Lumo::GP::RegionNodePool::kNodeSize,
                           Lumo::GP::RegionNodePool::kInitialBlockCount,
                           Lumo::GP::RegionNodePool::kMaximumBlockCount) {}
};

Region ourRegion(Pool& pool, const std::vector<Rect>& rects) {
    Region region(pool);
    for (const Rect& r : rects)
        region.addRect(r);
    return region;
}

struct PixmanRegion {
    pixman_region32_t r;
    explicit PixmanRegion(const std::vector<Rect>& rects = {}) {
        pixman_region32_init(&r);
        for (const Rect& x : rects)
            pixman_region32_union_rect(&r, &r, x.left, x.top, unsigned(x.right - x.left),
                                       unsigned(x.bottom - x.top));
    }
    ~PixmanRegion() { pixman_region32_fini(&r); }
};

// Operand pairs: two damage regions of the same size from different seeds.
constexpr unsigned kSeedA = 11, kSeedB = 29;

void BM_Build_Ours(benchmark::State& state) {
    Pool pool;
    const auto rects = damage(int(state.range(0)), kSeedA);
    for (auto _ : state) {
        Region region(pool);
        for (const Rect& r : rects)
            region.addRect(r);
        benchmark::DoNotOptimize(region.bounds());
    }
}

void BM_Build_Pixman(benchmark::State& state) {
    const auto rects = damage(int(state.range(0)), kSeedA);
    for (auto _ : state) {
        PixmanRegion region(rects);
        benchmark::DoNotOptimize(region.r.extents);
    }
}

void BM_Unite_Ours(benchmark::State& state) {
    Pool pool;
    const Region a = ourRegion(pool, damage(int(state.range(0)), kSeedA));
    const Region b = ourRegion(pool, damage(int(state.range(0)), kSeedB));
    Region dst(pool);
    for (auto _ : state) {
        dst.unite(a, b);
        benchmark::DoNotOptimize(dst.bounds());
    }
    state.counters["rects"] = dst.count();
}

void BM_Unite_Pixman(benchmark::State& state) {
    const PixmanRegion a(damage(int(state.range(0)), kSeedA));
    const PixmanRegion b(damage(int(state.range(0)), kSeedB));
    PixmanRegion dst;
    for (auto _ : state) {
        pixman_region32_union(&dst.r, &a.r, &b.r);
        benchmark::DoNotOptimize(dst.r.extents);
    }
    state.counters["rects"] = pixman_region32_n_rects(&dst.r);
}

void BM_Intersect_Ours(benchmark::State& state) {
    Pool pool;
    const Region a = ourRegion(pool, damage(int(state.range(0)), kSeedA));
    const Region b = ourRegion(pool, damage(int(state.range(0)), kSeedB));
    Region dst(pool);
    for (auto _ : state) {
        dst.intersect(a, b);
        benchmark::DoNotOptimize(dst.bounds());
    }
    state.counters["rects"] = dst.count();
}

void BM_Intersect_Pixman(benchmark::State& state) {
    const PixmanRegion a(damage(int(state.range(0)), kSeedA));
    const PixmanRegion b(damage(int(state.range(0)), kSeedB));
    PixmanRegion dst;
    for (auto _ : state) {
        pixman_region32_intersect(&dst.r, &a.r, &b.r);
        benchmark::DoNotOptimize(dst.r.extents);
    }
    state.counters["rects"] = pixman_region32_n_rects(&dst.r);
}

// Copying into a destination that already holds a region.
void BM_Copy_Ours(benchmark::State& state) {
    Pool pool;
    const Region a = ourRegion(pool, damage(int(state.range(0)), kSeedA));
    Region dst = ourRegion(pool, damage(int(state.range(0)), kSeedB));
    for (auto _ : state) {
        dst = a;
        benchmark::DoNotOptimize(dst.bounds());
    }
    state.counters["rects"] = a.count();
}

void BM_Copy_Pixman(benchmark::State& state) {
    const PixmanRegion a(damage(int(state.range(0)), kSeedA));
    PixmanRegion dst(damage(int(state.range(0)), kSeedB));
    for (auto _ : state) {
        pixman_region32_copy(&dst.r, &a.r);
        benchmark::DoNotOptimize(dst.r.extents);
    }
    state.counters["rects"] = pixman_region32_n_rects(&a.r);
}

// Copying into a new region that is then dropped.
void BM_CopyNew_Ours(benchmark::State& state) {
    Pool pool;
    const Region a = ourRegion(pool, damage(int(state.range(0)), kSeedA));
    for (auto _ : state) {
        Region dst(a); // draws from a's pool
        benchmark::DoNotOptimize(dst.bounds());
    }
}

void BM_CopyNew_Pixman(benchmark::State& state) {
    const PixmanRegion a(damage(int(state.range(0)), kSeedA));
    for (auto _ : state) {
        PixmanRegion dst;
        pixman_region32_copy(&dst.r, &a.r);
        benchmark::DoNotOptimize(dst.r.extents);
    }
}

// What the structure itself costs: visiting every rectangle of a region (a
// walk along the node links against a walk along pixman's array) ...
void BM_Visit_Ours(benchmark::State& state) {
    Pool pool;
    const Region a = ourRegion(pool, damage(int(state.range(0)), kSeedA));
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const Rect& r : a)
            sum += r.left;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Visit_Pixman(benchmark::State& state) {
    const PixmanRegion a(damage(int(state.range(0)), kSeedA));
    for (auto _ : state) {
        int n = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(&a.r, &n);
        std::int64_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum += boxes[i].x1;
        benchmark::DoNotOptimize(sum);
    }
}

// ... and taking one node from a pool and giving it back, each under the
// pool's lock.
void BM_PoolNode(benchmark::State& state) {
    Pool pool;
    for (auto _ : state) {
        void* node = pool.allocate();
        benchmark::DoNotOptimize(node);
        pool.free(node);
    }
}
BENCHMARK(BM_PoolNode);

#define REGION_BENCH(name) BENCHMARK(name)->Arg(1)->Arg(8)->Arg(64)->Arg(512)

REGION_BENCH(BM_Build_Ours);
REGION_BENCH(BM_Build_Pixman);
REGION_BENCH(BM_Unite_Ours);
REGION_BENCH(BM_Unite_Pixman);
REGION_BENCH(BM_Intersect_Ours);
REGION_BENCH(BM_Intersect_Pixman);
REGION_BENCH(BM_Copy_Ours);
REGION_BENCH(BM_Copy_Pixman);
REGION_BENCH(BM_CopyNew_Ours);
REGION_BENCH(BM_CopyNew_Pixman);
REGION_BENCH(BM_Visit_Ours);
REGION_BENCH(BM_Visit_Pixman);

} // namespace

BENCHMARK_MAIN();
