// The obstruction index and zone labelling against plain references in the same run, on a
// 255 x 255 map with 2,000 objects of mixed sizes: moving an object, segment queries and
// box queries against a scan of every entry doing the same tests; zone labelling against a
// plain breadth-first labelling of the same grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "testing/test_world.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_zone_map.h"

namespace {

using testing_support::Test_World;
using testing_support::Test_Index_Object;

constexpr int map_side = 255;
constexpr int object_count = 2000;

// A linear congruential step modulo 2^32 that keeps the state in s. The shift drops the low 8
// bits, which repeat with short periods under such a modulus, and leaves a 24-bit result.
uint32_t next_random(uint32_t& s) { return (s = s * 1664525u + 1013904223u) >> 8; }
// Uses 16 bits as a fraction below 1, so hi itself is not reached: with lo 3, hi 252 and bits
// 0x8000 the result is 3 + 0.5 * 249 = 127.5.
float random_coord(uint32_t& s, float lo, float hi) { return lo + (next_random(s) & 0xFFFF) / 65536.0f * (hi - lo); }

// Holds ordered bounds when it describes an object, with x0 <= x1 and y0 <= y1. As a query segment
// it holds two end points in either order, so code reading it that way must take the minimum and
// maximum itself.
struct Box {
  float x0, y0, x1, y1;
};

// The reference: every object's box in one flat array, each tested with the same segment
// test as the index uses.
struct Flat_List {
  std::vector<Box> boxes;
  void move(size_t i, float x, float y, float rx, float ry) { boxes[i] = {x - rx, y - ry, x + rx, y + ry}; }
};

// Two segments meet when the ends of each lie on different sides of the other. The <= 0 also
// accepts an end exactly on the line, and it accepts collinear segments that lie apart, which is
// why segment_meets() compares the bounds first.
bool crosses(float sx, float sy, float ex, float ey, float ax, float ay, float bx, float by) {
  return obstruction_orientation(sx, sy, ex, ey, ax, ay) * obstruction_orientation(sx, sy, ex, ey, bx, by) <= 0 &&
         obstruction_orientation(ax, ay, bx, by, ex, ey) * obstruction_orientation(ax, ay, bx, by, sx, sy) <= 0;
}

bool segment_meets(const Box& b, float sx, float sy, float ex, float ey) {
  // Rejects by bounds: for a box from x 10 to 12, a segment whose larger x is 9 stops here.
  // Touching bounds pass on to the exact tests.
  if (std::min(sx, ex) > b.x1 || std::max(sx, ex) < b.x0 || std::min(sy, ey) > b.y1 || std::max(sy, ey) < b.y0)
    return false;
  if (crosses(sx, sy, ex, ey, b.x0, b.y0, b.x1, b.y0) || crosses(sx, sy, ex, ey, b.x1, b.y0, b.x1, b.y1) ||
      crosses(sx, sy, ex, ey, b.x1, b.y1, b.x0, b.y1) || crosses(sx, sy, ex, ey, b.x0, b.y1, b.x0, b.y0))
    return true;
  // A segment wholly inside the box crosses no edge, so its end points are tested as well.
  return (sx >= b.x0 && sx <= b.x1 && sy >= b.y0 && sy <= b.y1) || (ex >= b.x0 && ex <= b.x1 && ey >= b.y0 && ey <= b.y1);
}

// The index is given the address of host and of each object. Objects are held by unique_ptr so
// that those addresses survive growth of the vector.
struct Scene {
  Test_World host{map_side, map_side};
  KVO_Obstruction_Index index;
  std::vector<std::unique_ptr<Test_Index_Object>> objects;
  Flat_List flat;
  std::vector<Box> segments;  // query segments (start, end)
  std::vector<Box> boxes;     // query boxes (centre and half side in x0, y0, x1)

  Scene() {
    index.setup(&host);
    uint32_t s = 4242;
    for (int i = 0; i < object_count; ++i) {
      // Radii run from 0.2 to 2.4 in steps of 0.2. Every third object has equal radii; the others
      // are 0.7 times as deep as they are wide.
      const float r = 0.2f + (next_random(s) % 12) * 0.2f;
      const uint8_t type = i % 3 == 0 ? 5 : 3;
      const float x = random_coord(s, 3, map_side - 3), y = random_coord(s, 3, map_side - 3);
      objects.push_back(std::make_unique<Test_Index_Object>(i, x, y, r, type == 5 ? r : r * 0.7f, type, 2));
      index.place_object(objects.back().get());
      const auto& o = *objects.back();
      // The radii are read back from the object, so the flat box follows what the object holds and
      // not the numbers passed to its constructor.
      const float rx = o.master->x_radius, ry = o.master->y_radius;
      flat.boxes.push_back({o.x - rx, o.y - ry, o.x + rx, o.y + ry});
    }
    // The query count is a power of two because the query functions wrap their counter with &
    // 4095.
    for (int i = 0; i < 4096; ++i) {
      const float x = random_coord(s, 1, map_side - 1), y = random_coord(s, 1, map_side - 1);
      segments.push_back({x, y, std::clamp(x + random_coord(s, -6, 6), 0.0f, float(map_side)),
                          std::clamp(y + random_coord(s, -6, 6), 0.0f, float(map_side))});
      // A braced list is evaluated from left to right, so the three draws come in a fixed order
      // and the queries are the same in every run.
      boxes.push_back({random_coord(s, 2, map_side - 2), random_coord(s, 2, map_side - 2), random_coord(s, 0.5f, 2.0f), 0});
    }
  }
};

// Built on the first call and shared by the benchmarks and the summary, so moves made by one
// remain for the next.
Scene& scene() {
  static Scene s;
  return s;
}

// One unit's step: a small move, refiled.
size_t move_index(Scene& sc, size_t i) {
  Test_Index_Object& o = *sc.objects[i % object_count];
  o.x += (i & 1) ? 0.37f : -0.37f;
  sc.index.place_object(&o);
  // 7 has no common factor with 2000, so a caller that feeds the result back reaches every object
  // before one comes round again.
  return i + 7;
}
size_t move_flat(Scene& sc, size_t i) {
  Box& b = sc.flat.boxes[i % object_count];
  const float dx = (i & 1) ? 0.37f : -0.37f;
  // The move is along x only, so the two y bounds stay as they are.
  b.x0 += dx, b.x1 += dx;
  return i + 7;
}

// The reference's boxes again from the objects, after moves of either side.
void sync_flat(Scene& sc) {
  // The objects are the authority here; whatever moves the flat boxes had made on their own are
  // overwritten.
  for (size_t k = 0; k < sc.objects.size(); ++k) {
    const auto& o = *sc.objects[k];
    sc.flat.move(k, o.x, o.y, o.master->x_radius, o.master->y_radius);
  }
}

int32_t segment_index(Scene& sc, size_t i) {
  const Box& q = sc.segments[i & 4095];
  // Results go to a buffer of 64 entries, a limit the flat scan does not have, so the two counts
  // are comparable as long as a query's hits fit in it.
  KVO_Obstruction_Entry* out[64];
  int32_t n = 0;
  sc.index.collect(q.x0, q.y0, q.x1, q.y1, 0, n, out, 64, no_passing_player, nullptr, 0);
  return n;
}
int32_t segment_flat(Scene& sc, size_t i) {
  const Box& q = sc.segments[i & 4095];
  int32_t n = 0;
  for (const Box& b : sc.flat.boxes) n += segment_meets(b, q.x0, q.y0, q.x1, q.y1);
  return n;
}

// A box query: every entry within the half side of a point (the margin grows the query).
int32_t box_index(Scene& sc, size_t i) {
  const Box& q = sc.boxes[i & 4095];
  KVO_Obstruction_Entry* out[64];
  int32_t n = 0;
  // The query is a single point, and the margin gives it its size. The margin stays set in the
  // shared index, so it is put back to 0 below; left in place it would widen later segment
  // queries.
  sc.index.set_margin(1, q.x1);
  sc.index.collect(q.x0, q.y0, q.x0, q.y0, query_point, n, out, 64, no_passing_player, nullptr, 0);
  sc.index.set_margin(0, 0);
  return n;
}
int32_t box_flat(Scene& sc, size_t i) {
  const Box& q = sc.boxes[i & 4095];
  int32_t n = 0;
  // Grows each box by the half side instead of growing the point: a box from x 10 to 12 with a
  // half side of 1.5 accepts x from 8.5 to 13.5, ends included.
  for (const Box& b : sc.flat.boxes)
    n += q.x0 <= b.x1 + q.x1 && q.x0 >= b.x0 - q.x1 && q.y0 <= b.y1 + q.x1 && q.y0 >= b.y0 - q.x1;
  return n;
}

// Zone labelling of the same grid: ours, and a plain breadth-first fill with a deque.
Test_World& zone_grid() {
  static Test_World host(map_side, map_side);
  // The static initialiser runs the painting once, however often the grid is asked for.
  static const bool painted = [] {
    uint32_t s = 99;
    for (int y = 0; y < map_side; ++y)
      for (int x = 0; x < map_side; ++x) {
        const uint32_t r = next_random(s) % 100;
        // About nine tiles in ten copy the left or upper neighbour, which row order has already
        // painted, and so form patches. A draw of 30 copies the left tile; 95 gives 95 % 2 = 1. In
        // the first column or row, where that neighbour does not exist, the choice falls through
        // to the next case.
        const int t = r < 45 && x > 0   ? host.tile_terrain(x - 1, y)
                      : r < 90 && y > 0 ? host.tile_terrain(x, y - 1)
                                        : int(r % 2);
        host.set_terrain(x, y, t);
      }
    return true;
  }();
  (void)painted;
  return host;
}
// Indexed by terrain number, so it needs an entry for each terrain zone_grid() paints, here 0 and
// 1.
const std::vector<float> zone_vector{1.0f, 0.0f};

int32_t label_ours() { return KVO_Zone_Map(&zone_grid(), zone_vector).get_zone_count(); }
int32_t label_plain() {
  const std::vector<KVO_Tile>& tiles = zone_grid().map().tiles;
  std::vector<int> label(static_cast<size_t>(map_side) * map_side, -1);
  std::deque<int> work;
  int next = 0;
  for (int start = 0; start < map_side * map_side; ++start) {
    if (label[start] >= 0) continue;
    const bool p = zone_vector[tiles[start].terrain] > 0;
    label[start] = next;
    work.push_back(start);
    while (!work.empty()) {
      const int t = work.front();
      work.pop_front();
      const int x = t % map_side, y = t / map_side;
      // Missing neighbours are marked -1. Without the column tests, t - 1 from column 0 would wrap
      // to the last tile of the row before: 255 - 1 = 254.
      const int nb[4] = {x > 0 ? t - 1 : -1, y > 0 ? t - map_side : -1, x < map_side - 1 ? t + 1 : -1,
                         y < map_side - 1 ? t + map_side : -1};
      // A tile is labelled when it is queued, not when it is taken out, so it enters the queue
      // once. Both kinds of ground form zones, since the test is for equal passability with the
      // start.
      for (int n : nb)
        if (n >= 0 && label[n] < 0 && (zone_vector[tiles[n].terrain] > 0) == p) label[n] = next, work.push_back(n);
    }
    ++next;
  }
  return next;
}

void BM_Move_Index(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) i = move_index(scene(), i);
}
void BM_Move_Flat(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) i = move_flat(scene(), i);
}
void BM_Segment_Index(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(segment_index(scene(), i++));
}
void BM_Segment_Flat(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(segment_flat(scene(), i++));
}
void BM_Box_Index(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(box_index(scene(), i++));
}
void BM_Box_Flat(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(box_flat(scene(), i++));
}
void BM_Zones_Ours(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(label_ours());
}
void BM_Zones_Plain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(label_plain());
}
BENCHMARK(BM_Move_Index);
BENCHMARK(BM_Move_Flat);
BENCHMARK(BM_Segment_Index);
BENCHMARK(BM_Segment_Flat);
BENCHMARK(BM_Box_Index);
BENCHMARK(BM_Box_Flat);
BENCHMARK(BM_Zones_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zones_Plain)->Unit(benchmark::kMillisecond);

// Nanoseconds per operation, best of several runs of n operations.
template <typename F>
double ns_per_op(F&& f, int n, int runs = 7) {
  // The minimum is kept because interruptions can only add time to a run. n must be above 0, as it
  // divides the total.
  double best = 1e18;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f(static_cast<size_t>(i));
    best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n);
  }
  return best;
}

void print_summary() {
  Scene& sc = scene();
  // The two sides must agree before their times mean anything.
  sync_flat(sc);
  // Each comparison adds 0 or 1, so these are numbers of differing queries, not of differing hits.
  // They are printed and do not change the exit code.
  int32_t seg_diff = 0, box_diff = 0;
  for (size_t i = 0; i < 4096; ++i) {
    seg_diff += segment_index(sc, i) != segment_flat(sc, i);
    box_diff += box_index(sc, i) != box_flat(sc, i);
  }
  // Volatile, so each result has to be stored and the calls that produce it cannot be dropped.
  volatile int32_t sink = 0;
  // Both move timings are given the same sequence of i, so the objects and the flat boxes go
  // through the same moves before the queries are timed.
  const double mi = ns_per_op([&](size_t i) { move_index(sc, i); }, 200000);
  const double mf = ns_per_op([&](size_t i) { move_flat(sc, i); }, 200000);
  const double si = ns_per_op([&](size_t i) { sink = sink + segment_index(sc, i); }, 50000);
  // The scans get a tenth of the index's calls to keep the summary short; the times are per call,
  // so they still compare.
  const double sf = ns_per_op([&](size_t i) { sink = sink + segment_flat(sc, i); }, 5000);
  const double bi = ns_per_op([&](size_t i) { sink = sink + box_index(sc, i); }, 50000);
  const double bf = ns_per_op([&](size_t i) { sink = sink + box_flat(sc, i); }, 5000);
  const double zo = ns_per_op([&](size_t) { sink = sink + label_ours(); }, 3);
  const double zp = ns_per_op([&](size_t) { sink = sink + label_plain(); }, 3);
  std::printf("\nSummary (best of 7 runs; ratio = reference time over ours, > 1 means ours is faster)\n");
  std::printf("%-28s %12s %12s %8s\n", "operation", "ours ns", "reference ns", "ratio");
  std::printf("%-28s %12.1f %12.1f %8.2f\n", "move one object", mi, mf, mf / mi);
  std::printf("%-28s %12.1f %12.1f %8.2f\n", "segment collect", si, sf, sf / si);
  std::printf("%-28s %12.1f %12.1f %8.2f\n", "box collect", bi, bf, bf / bi);
  std::printf("%-28s %12.0f %12.0f %8.2f\n", "zone labelling 255 x 255", zo, zp, zp / zo);
  std::printf("queries whose counts differ from the scan: segments %d, boxes %d (of 4096 each)\n", seg_diff, box_diff);
  std::printf("2,000 objects on 255 x 255; moves refile in the quadtree, the reference only rewrites a box;\n"
              "zone labelling includes the adjacency and via matrices, the reference labels only\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
