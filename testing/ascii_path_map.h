// A map for the path finders drawn in characters, with seeded layouts for the property
// tests and benchmarks, and a plain Dijkstra over the same cell graph as their oracle.
//   .  free land (terrain 0)     #  blocked terrain (terrain 2)   ~  water (terrain 1)
//   B  obstructed by a building  G  gate of an ally (player 1)    g  gate of an enemy (player 2)
// A land unit's restriction row is {1, 0, 0}; the tile words carry the index's terrain classes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "units/movement/kvo_path_host.h"
#include "world/kvo_obstruction_index.h"

namespace testing_support {

// Answers a path finder's questions about the world from two flat arrays, one map of objects by
// tile and one of targets. load sizes the arrays and passes each character to set, which writes
// terrain and tile word together; at decodes them back and open rests on at. The virtual methods
// read the same state, so a test can alter a tile, object or target between two searches. The two
// functions at the end of the namespace use only open, and so judge tiles by their character and
// take no notice of objects.
class Ascii_Path_Map : public KVO_Path_Host {
 public:
  // An object with height 0 or less stands in nobody's way: tile_has_standing_object and
  // segment_obstructions pass over it, while the count, the search by class and tile_objects still
  // include it.
  struct Object {
    int32_t id;
    int32_t unit_class;
    int32_t player;
    float height;
    // Compared only by tile_has_standing_object; segment_obstructions takes objects of every
    // layer.
    uint8_t layer;
    // Footprint: the centre (tile centre when negative) and radii.
    float x = -1, y = -1, radius_x = 0.4f, radius_y = 0.4f;
    bool moving = false;
  };

  explicit Ascii_Path_Map(const std::vector<std::string>& rows) { load(rows); }

  // Each row must be at least as long as the first, which sets the width. Objects and targets are
  // kept, so a second load changes only the ground beneath them.
  void load(const std::vector<std::string>& rows) {
    height = static_cast<int32_t>(rows.size());
    width = height ? static_cast<int32_t>(rows[0].size()) : 0;
    terrain.assign(static_cast<size_t>(width) * height, 0);
    words.assign(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) set(x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
  }

  // Replaces the whole tile word, so writing '.' over a gate removes its flag, kind and owner as
  // well. The tile must lie on the map. A character outside the legend becomes free land.
  void set(int32_t x, int32_t y, char c) {
    const size_t i = static_cast<size_t>(y) * width + x;
    terrain[i] = c == '#' ? 2 : c == '~' ? 1 : 0;
    words[i] = terrain_class_of(terrain[i]);
    // Low byte terrain class, bits 8 to 13 the kind, bit 14 obstructed, bits 16 up the owner. A
    // 'B' adds 0x24100: kind 1, player 2.
    if (c == 'B') words[i] |= 0x4000 | (1u << 8) | (2u << 16);
    // 'G' adds 0x1C500 and 'g' 0x2C500: kind 5, owner 1 or 2, with bit 15 set besides the
    // obstructed bit.
    if (c == 'G' || c == 'g') words[i] |= 0x4000 | 0x8000 | (5u << 8) | ((c == 'G' ? 1u : 2u) << 16);
  }
  char at(int32_t x, int32_t y) const {
    const uint32_t w = words[static_cast<size_t>(y) * width + x];
    // The mask 0x3F keeps bits 14 and 15 out of the kind: 0x1C500 >> 8 is 0x1C5, and its low six
    // bits give 5, a gate.
    if (w & 0x4000) return ((w >> 8) & 0x3F) == 5 ? ((w >> 16) == 1 ? 'G' : 'g') : 'B';
    const int32_t t = terrain[static_cast<size_t>(y) * width + x];
    return t == 2 ? '#' : t == 1 ? '~' : '.';
  }
  // A land unit may stand on the tile.
  bool open(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height && at(x, y) == '.'; }

  void add_object(int32_t x, int32_t y, Object o) {
    // A negative x alone selects the tile centre, and then y is replaced too. The object is filed
    // under the tile passed in, even if its own centre lies elsewhere.
    if (o.x < 0) o.x = x + 0.5f, o.y = y + 0.5f;
    objects[{x, y}].push_back(o);
  }
  void add_target(const KVO_Path_Target& t) { targets[t.id] = t; }

  int32_t map_width() const override { return width; }
  int32_t map_height() const override { return height; }
  const uint32_t* tile_words(uint8_t) const override { return words.data(); }
  // Joins the classes of the terrains with a positive entry; the row {1, 0, 0} yields the class of
  // terrain 0 alone.
  uint32_t terrain_class_mask(const std::vector<float>& row) const override {
    uint32_t m = 0;
    for (size_t t = 0; t < row.size() && t < 32; ++t)
      if (row[t] > 0) m |= terrain_class_of(int32_t(t));
    return m;
  }
  int32_t tile_terrain(int32_t x, int32_t y) const override { return terrain[static_cast<size_t>(y) * width + x]; }
  bool tile_has_standing_object(int32_t x, int32_t y, uint8_t layer, const int32_t* ignore,
                                int32_t n) const override {
    auto it = objects.find({x, y});
    if (it == objects.end()) return false;
    // With n 0 the search ends at once at ignore + n, so nothing is ignored.
    for (const Object& o : it->second)
      if (o.height > 0 && o.layer == layer && std::find(ignore, ignore + n, o.id) == ignore + n) return true;
    return false;
  }
  int32_t tile_object_count(int32_t x, int32_t y) const override {
    auto it = objects.find({x, y});
    return it == objects.end() ? 0 : static_cast<int32_t>(it->second.size());
  }
  // Gives the first match in the order of adding, or -1; player -1 accepts any owner.
  int32_t find_object_on_tile(int32_t player, int32_t unit_class, int32_t x, int32_t y) const override {
    auto it = objects.find({x, y});
    if (it == objects.end()) return -1;
    for (const Object& o : it->second)
      if (o.unit_class == unit_class && (player == -1 || o.player == player)) return o.id;
    return -1;
  }
  bool is_ally(int32_t player, int32_t other) const override { return player == other; }
  bool gate_lets_through(int32_t x, int32_t y, int32_t player) const override {
    // Compares the owner bits only and does not look at the kind, so the answer has meaning just
    // for a tile known to be a gate.
    return (words[static_cast<size_t>(y) * width + x] >> 16) == static_cast<uint32_t>(player);
  }
  bool get_target(int32_t id, KVO_Path_Target& out) const override {
    auto it = targets.find(id);
    if (it == targets.end()) return false;
    out = it->second;
    return true;
  }
  int32_t world_time() const override { return time; }

  // Hits come tile by tile in row order, a blocked tile (id -1) before the objects filed on it.
  // Once capacity is reached further hits are dropped, so a result equal to capacity may be
  // incomplete.
  int32_t segment_obstructions(float x0, float y0, float x1, float y1, float margin, uint32_t mask,
                               const int32_t* ignore, int32_t ignore_count, int32_t player, const int32_t* extra,
                               int32_t extra_count, KVO_Path_Hit* out, int32_t capacity) const override {
    int32_t n = 0;
    const auto add = [&](int32_t id, float a, float b, float c, float d) {
      // The margin widens the box for the test only; the hit reports the box at its true size.
      if (n < capacity && meets(x0, y0, x1, y1, a - margin, b - margin, c + margin, d + margin))
        out[n++] = {id, a, b, c, d};
    };
    // Looks one tile beyond the widened segment, because objects overhang their tile: x from 2.5
    // to 5.5 with margin 0.2 scans columns 1 to 6. Tile-centred objects with radii below 1.5 are
    // thus never missed.
    const int32_t tx0 = std::max(0, int32_t(std::min(x0, x1) - margin) - 1);
    const int32_t ty0 = std::max(0, int32_t(std::min(y0, y1) - margin) - 1);
    const int32_t tx1 = std::min(width - 1, int32_t(std::max(x0, x1) + margin) + 1);
    const int32_t ty1 = std::min(height - 1, int32_t(std::max(y0, y1) + margin) + 1);
    for (int32_t y = ty0; y <= ty1; ++y)
      for (int32_t x = tx0; x <= tx1; ++x) {
        const uint32_t w = words[static_cast<size_t>(y) * width + x];
        const bool gate_open = ((w >> 8) & 0x3F) == 5 && is_ally(player, int32_t(w >> 16));
        // A terrain class outside the mask blocks even under an open gate; the gate test lifts
        // only the obstructed bit.
        if ((w & 0xFF & ~mask) || ((w & 0x4000) && !gate_open)) add(-1, float(x), float(y), x + 1.0f, y + 1.0f);
        auto it = objects.find({x, y});
        if (it == objects.end()) continue;
        for (const Object& o : it->second) {
          // An id in extra counts even when it is also in ignore.
          const bool listed = std::find(extra, extra + extra_count, o.id) != extra + extra_count;
          if (o.height <= 0 || (!listed && std::find(ignore, ignore + ignore_count, o.id) != ignore + ignore_count))
            continue;
          add(o.id, o.x - o.radius_x, o.y - o.radius_y, o.x + o.radius_x, o.y + o.radius_y);
        }
      }
    return n;
  }
  void tile_objects(int32_t x, int32_t y, int32_t, std::vector<KVO_Path_Tile_Object>& out) const override {
    out.clear();
    auto it = objects.find({x, y});
    if (it == objects.end()) return;
    for (const Object& o : it->second) out.push_back({o.id, o.x, o.y, o.radius_x, o.radius_y, o.height, false, o.moving});
  }
  // Whether the segment meets the closed box (Liang-Barsky).
  static bool meets(double x0, double y0, double x1, double y1, double bx0, double by0, double bx1, double by1) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    // For (0,0)-(4,0) against the box 1..2 by 0..1, the x sides give t0 = 0.25 and t1 = 0.5, and y
    // is parallel with q = 0 and 1, so the segment meets the box.
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 - bx0, bx1 - x0, y0 - by0, by1 - y0};
    for (int i = 0; i < 4; ++i) {
      // Parallel to this pair of sides: only the start's position matters. A segment of no length
      // takes this branch on both axes and becomes a point-in-box test.
      if (p[i] == 0) {
        if (q[i] < 0) return false;
      } else {
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        // Strict, so touching an edge or corner counts as meeting.
        if (t0 > t1) return false;
      }
    }
    return true;
  }

  int32_t width = 0, height = 0;
  int32_t time = 0;
  std::vector<int32_t> terrain;
  // Must agree with terrain; change tiles through set, which writes both.
  std::vector<uint32_t> words;
  std::map<std::pair<int32_t, int32_t>, std::vector<Object>> objects;
  std::map<int32_t, KVO_Path_Target> targets;
};

// A land unit at a tile centre.
inline KVO_Path_Unit land_unit(float x, float y, int32_t player = 1) {
  KVO_Path_Unit u;
  u.id = 1000;
  u.x = x, u.y = y;
  u.player = player;
  // Through terrain_class_mask this leaves only the class of terrain 0 passable.
  u.restriction = {1, 0, 0};
  return u;
}

// Seeded layouts: random blocks, rooms joined by doors, a maze of corridors, two islands.
enum class Layout { random, rooms, maze, islands };

inline std::vector<std::string> make_layout(Layout kind, int32_t side, int percent_blocked, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> rows(static_cast<size_t>(side), std::string(static_cast<size_t>(side), '.'));
  const auto put = [&](int32_t x, int32_t y, char c) {
    // Drops positions off the map, which lets the door and corridor code below aim past the edge.
    if (x >= 0 && y >= 0 && x < side && y < side) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
  };
  const auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  switch (kind) {
    case Layout::random:
      for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
          if (roll(100) < percent_blocked) put(x, y, roll(4) == 0 ? 'B' : '#');
      break;
    case Layout::rooms: {
      const int32_t room = 8;
      for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
          if (x % room == 0 || y % room == 0) put(x, y, '#');
      // Doors: fewer as the blocked share grows.
      for (int32_t y = 0; y < side; y += room)
        for (int32_t x = 0; x < side; x += room) {
          // The offset runs from 1 to 7, so a door never falls on a wall crossing. At 0 percent
          // every wall stretch gets a door, at 100 none.
          if (roll(100) >= percent_blocked) put(x + 1 + roll(room - 1), y, '.');
          if (roll(100) >= percent_blocked) put(x, y + 1 + roll(room - 1), '.');
        }
      // Side 64 at 20 percent makes 204 tries; they may repeat a cell or land in a door.
      for (int32_t i = 0; i < side * side * percent_blocked / 400; ++i) put(roll(side), roll(side), 'B');
      break;
    }
    case Layout::maze: {
      for (auto& r : rows) std::fill(r.begin(), r.end(), '#');
      // A depth-first maze on odd cells, then walls knocked out for loops.
      std::vector<std::pair<int32_t, int32_t>> stack{{1, 1}};
      put(1, 1, '.');
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        static constexpr int D[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
        int order[4] = {0, 1, 2, 3};
        // The standard leaves how shuffle draws from the generator to the library, so one seed may
        // give different mazes with different standard libraries.
        std::shuffle(order, order + 4, rng);
        bool moved = false;
        for (int k : order) {
          const int32_t nx = x + D[k][0], ny = y + D[k][1];
          // Steps of two from (1, 1) keep to odd cells, and the bounds keep the outer wall whole
          // here. A carved cell is no longer '#', so each is entered once.
          if (nx > 0 && ny > 0 && nx < side - 1 && ny < side - 1 && rows[static_cast<size_t>(ny)][static_cast<size_t>(nx)] == '#') {
            put(x + D[k][0] / 2, y + D[k][1] / 2, '.');
            put(nx, ny, '.');
            stack.push_back({nx, ny});
            moved = true;
            break;
          }
        }
        // A dead end: go back to the previous cell and try its other sides.
        if (!moved) stack.pop_back();
      }
      // At 50 percent or more the count is not positive, no wall is opened and the maze keeps a
      // single route between any two cells.
      for (int32_t i = 0; i < side * side * (50 - percent_blocked) / 400; ++i) put(roll(side), roll(side), '.');
      break;
    }
    case Layout::islands: {
      for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
          // A full-height band, so no land joins the two sides: side 64 gives columns 26 to 37. At
          // side 5 the band is empty.
          const bool sea = x > side * 2 / 5 && x < side * 3 / 5;
          if (sea) put(x, y, '~');
          else if (roll(100) < percent_blocked) put(x, y, '#');
        }
      break;
    }
  }
  return rows;
}

// The plain reference: Dijkstra over the finder's cell graph (straight 16, diagonal 23,
// a diagonal only past two open corner cells), from one start cell over the whole map.
struct Dijkstra_Result {
  std::vector<int32_t> cost;  // y * width + x; max for unreached
  int32_t expanded = 0;
};

// Gates and buildings are closed here, an ally's gate too, since open accepts only '.'. The start
// is not checked. With a goal, the search stops when that cell is taken out, and costs of cells
// not yet expanded may still be above their minimum.
inline Dijkstra_Result plain_dijkstra(const Ascii_Path_Map& m, int32_t sx, int32_t sy, int32_t gx = -1,
                                      int32_t gy = -1) {
  static constexpr int DX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
  static constexpr int DY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
  Dijkstra_Result r;
  const int32_t inf = std::numeric_limits<int32_t>::max();
  r.cost.assign(static_cast<size_t>(m.width) * m.height, inf);
  using Entry = std::pair<int32_t, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  r.cost[static_cast<size_t>(sy) * m.width + sx] = 0;
  open.push({0, sy * m.width + sx});
  while (!open.empty()) {
    const auto [d, i] = open.top();
    open.pop();
    // The queue has no decrease-key: a cheaper route pushes the cell again, and the older, dearer
    // entry is skipped here without being counted.
    if (d != r.cost[static_cast<size_t>(i)]) continue;
    ++r.expanded;
    const int32_t x = i % m.width, y = i / m.width;
    if (x == gx && y == gy) break;
    for (int n = 0; n < 8; ++n) {
      const int32_t nx = x + DX[n], ny = y + DY[n];
      if (!m.open(nx, ny)) continue;
      // Even indices of DX and DY are the diagonals, so the order of both tables matters.
      const bool diagonal = (n & 1) == 0;
      // From (2, 2) to (3, 3) both (3, 2) and (2, 3) must be open.
      if (diagonal && (!m.open(nx, y) || !m.open(x, ny))) continue;
      const int32_t nd = d + (diagonal ? 23 : 16);
      int32_t& c = r.cost[static_cast<size_t>(ny) * m.width + nx];
      if (nd < c) {
        c = nd;
        open.push({nd, ny * m.width + nx});
      }
    }
  }
  return r;
}

// 4-connected components of the open tiles: a label per tile (-1 closed) and their sizes.
inline std::vector<int32_t> components(const Ascii_Path_Map& m, std::vector<int32_t>& sizes) {
  // Four neighbours are enough to match plain_dijkstra: its diagonals need both corner cells open,
  // so they join no tiles that straight steps do not.
  std::vector<int32_t> label(static_cast<size_t>(m.width) * m.height, -1);
  sizes.clear();
  for (int32_t y = 0; y < m.height; ++y)
    for (int32_t x = 0; x < m.width; ++x) {
      if (!m.open(x, y) || label[static_cast<size_t>(y) * m.width + x] >= 0) continue;
      const int32_t id = static_cast<int32_t>(sizes.size());
      int32_t size = 0;
      std::vector<std::pair<int32_t, int32_t>> stack{{x, y}};
      // Labelled when pushed, not when popped, so no tile is stacked or counted twice.
      label[static_cast<size_t>(y) * m.width + x] = id;
      while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        ++size;
        static constexpr int D[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : D) {
          const int32_t nx = cx + d[0], ny = cy + d[1];
          if (m.open(nx, ny) && label[static_cast<size_t>(ny) * m.width + nx] < 0) {
            label[static_cast<size_t>(ny) * m.width + nx] = id;
            stack.push_back({nx, ny});
          }
        }
      }
      // Pushed once per label in order, so sizes[label] is the tile count of that component.
      sizes.push_back(size);
    }
  return label;
}

}  // namespace testing_support
