// Wall-line planning over the tree's tiles: a least-cost line through each side of the ring
// round every start, kept where it parts the player from its enemies, cut into straight runs.
#include "units/movement/kvo_passability_tree.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <queue>
#include <tuple>

namespace {
// Finds where a line could close off each of up to eight player starts and returns it as straight
// runs. One byte per tile carries a bit per player through the stages: trace sets bits along four
// strips round each home, then floods from the player's own home and from its enemies' homes clear
// the bits that play no part. With use_vector a further pass shortens what is left, and a last
// scan turns the bits into runs. The stages must keep this order, because each reads the bits the
// one before it left.
constexpr int32_t SLOTS = 8;
constexpr int32_t FOREST_BLOCKER_A = 29, FOREST_BLOCKER_B = 30;  // unit classes a line may cut through cheaply
constexpr int32_t DEEP_TERRAIN = 35, SHALLOW_TERRAIN = 4;

// One side of the ring: the rectangle (clipped), where the line starts, and which way it runs.
struct Strip {
  // Both corners belong to the rectangle, so a strip one tile wide has x0 equal to x1.
  int32_t x0, y0, x1, y1;
  int32_t start_x, start_y;
  bool down;          // runs to the bottom row (left and right sides), else to the right column
  int32_t outer;      // the outer edge's column (down) or row
  int32_t outer_sign; // +1 when the outer edge has the lower coordinate
};
}  // namespace

// Gives one list per slot, indexed by player minus one. A slot whose home is off the map keeps an
// empty list, and bad sizes or radii leave them all empty. Homes beyond the eighth are ignored,
// because a player is one bit of a byte.
std::vector<std::vector<KVO_Passability_Tree::Start_Run>> KVO_Passability_Tree::collect_start_areas(
    int32_t inner, int32_t outer, bool use_vector, const std::vector<std::pair<int32_t, int32_t>>& homes) const {
  const int32_t slots = std::min<int32_t>(SLOTS, static_cast<int32_t>(homes.size()));
  std::vector<std::vector<Start_Run>> lists(static_cast<size_t>(std::max(0, slots)));
  if (width <= 0 || height <= 0 || inner < 0 || outer < inner) return lists;
  const size_t tiles = static_cast<size_t>(width) * height;
  auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * width + x; };
  auto on_map = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < width && y < height; };
  auto sides = [&](int32_t x, int32_t y) -> uint8_t { return cell(0, x, y).edges & SIDES; };
  // Players count from 1 while homes counts from 0. On false the passes skip that player.
  auto home_of = [&](int32_t p, int32_t& x, int32_t& y) {
    x = homes[static_cast<size_t>(p - 1)].first, y = homes[static_cast<size_t>(p - 1)].second;
    return on_map(x, y);
  };
  std::vector<uint8_t> line(tiles, 0);

  // 1. A least-cost line along each side of each ring.
  auto blocker = [&](int32_t x, int32_t y) {
    return on_map(x, y) && (host->find_object_on_tile(-1, FOREST_BLOCKER_A, x, y) >= 0 ||
                            host->find_object_on_tile(-1, FOREST_BLOCKER_B, x, y) >= 0);
  };
  auto trace = [&](const Strip& s, uint8_t bit) {
    const int32_t w = s.x1 - s.x0 + 1, h = s.y1 - s.y0 + 1;
    auto local = [&](int32_t x, int32_t y) { return static_cast<size_t>(y - s.y0) * w + (x - s.x0); };
    auto far_left = [&](int32_t x, int32_t y) { return s.down ? s.y1 - y : s.x1 - x; };
    // The price of stepping onto a tile; the first test that matches wins, so a tile already on
    // some line costs 2000 even at the far edge. That steers later sides and later players away
    // from lines already laid.
    auto cost = [&](int32_t x, int32_t y, bool diagonal) {
      if (line[at(x, y)]) return 2000;
      if (far_left(x, y) == 0) return -100;
      // The first row or column is free, so the line may slide sideways from its start before it
      // sets off.
      if (s.down ? y == s.y0 : x == s.x0) return 0;
      const int32_t t = host->tile_terrain(x, y);
      if (t == DEEP_TERRAIN) return 600;
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return 10;
      // Passable ground costs ten times a barrier tile on the outer edge, which draws the line
      // along barriers and across narrow gaps between them.
      if (tile_passable(x, y)) return t == SHALLOW_TERRAIN ? (diagonal ? 310 : 300) : (diagonal ? 110 : 100);
      // A barrier that holds or touches either class costs three times a straight passable step,
      // not the low rate below.
      if (blocker(x, y) || blocker(x - 1, y) || blocker(x + 1, y) || blocker(x, y - 1) || blocker(x, y + 1)) return 300;
      // Barriers get dearer towards the home. With the outer column at 30 and sign +1, column 30
      // costs 10 and column 38 costs 18; on the right side, with outer column 70 and sign -1,
      // column 62 also costs 18.
      return 10 + s.outer_sign * ((s.down ? x : y) - s.outer);
    };
    // Indexed within the strip, not the map. A parent of -1 means unopened, and a tile keeps the
    // parent and cost given by whichever tile opened it first.
    std::vector<int32_t> parent(static_cast<size_t>(w) * h, -1), g(static_cast<size_t>(w) * h, 0);
    using Open = std::tuple<int32_t, int32_t, int32_t>;  // f, order of opening, tile
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    int32_t order = 0;
    const size_t first = local(s.start_x, s.start_y);
    // The start is its own parent, which marks it opened and gives the walk back its stopping
    // point.
    parent[first] = static_cast<int32_t>(first);
    open.emplace(far_left(s.start_x, s.start_y), order++, static_cast<int32_t>(first));
    while (!open.empty()) {
      const int32_t i = std::get<2>(open.top());
      open.pop();
      const int32_t x = s.x0 + i % w, y = s.y0 + i / w;
      // No tile in the strip is closed to the search, only dear, so the far edge is reached in the
      // end.
      if (far_left(x, y) == 0) {
        for (int32_t k = i;; k = parent[static_cast<size_t>(k)]) {
          line[at(s.x0 + k % w, s.y0 + k / w)] |= bit;
          if (parent[static_cast<size_t>(k)] == k) break;
        }
        return;
      }
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || nx < s.x0 || nx > s.x1 || ny < s.y0 || ny > s.y1) continue;
          const size_t n = local(nx, ny);
          if (parent[n] >= 0) continue;
          parent[n] = i;
          g[n] = g[static_cast<size_t>(i)] + cost(nx, ny, dx != 0 && dy != 0);
          open.emplace(g[n] + far_left(nx, ny), order++, static_cast<int32_t>(n));
        }
    }
  };
  for (int32_t p = 1; p <= slots; ++p) {
    int32_t hx, hy;
    if (!home_of(p, hx, hy)) continue;
    const uint8_t bit = static_cast<uint8_t>(1u << (p - 1));
    const int32_t cy0 = std::max(0, hy - outer), cy1 = std::min(height - 1, hy + outer);
    const int32_t cx0 = std::max(0, hx - outer), cx1 = std::min(width - 1, hx + outer);
    // Left, right, top and bottom sides, each starting on its inner edge. With home x 5 and inner
    // 8 the left side would end at column -3, before its first column 0, and is skipped below.
    Strip strips[4] = {
        {std::max(0, hx - outer), cy0, std::min(width - 1, hx - inner), cy1, std::clamp(hx - inner, 0, width - 1), cy0,
         true, hx - outer, 1},
        {std::max(0, hx + inner), cy0, std::min(width - 1, hx + outer), cy1, std::clamp(hx + inner, 0, width - 1), cy0,
         true, hx + outer, -1},
        {cx0, std::max(0, hy - outer), cx1, std::min(height - 1, hy - inner), cx0, std::clamp(hy - inner, 0, height - 1),
         false, hy - outer, 1},
        {cx0, std::max(0, hy + inner), cx1, std::min(height - 1, hy + outer), cx0, std::clamp(hy + inner, 0, height - 1),
         false, hy + outer, -1},
    };
    for (Strip& s : strips) {
      if (s.x0 > s.x1 || s.y0 > s.y1) continue;
      // Must follow the empty test, since std::clamp needs a lower bound no greater than the upper
      // one.
      s.start_x = std::clamp(s.start_x, s.x0, s.x1);
      s.start_y = std::clamp(s.start_y, s.y0, s.y1);
      trace(s, bit);
    }
  }

  // A flood from a home over the 4-neighbours a walker could enter, not spreading from tiles
  // that carry any of the stop bits; calls reached for every tile it marks.
  static constexpr int32_t DX[4] = {0, -1, 1, 0}, DY[4] = {-1, 0, 0, 1};
  // Same order as DX and DY; the flood uses one index for all three.
  static constexpr uint8_t SIDE[4] = {SIDE_UP, SIDE_LEFT, SIDE_RIGHT, SIDE_DOWN};
  std::vector<uint8_t> seen(tiles);
  auto flood = [&](int32_t hx, int32_t hy, uint8_t stop, auto&& reached) {
    std::fill(seen.begin(), seen.end(), 0);
    std::deque<size_t> queue{at(hx, hy)};
    seen[at(hx, hy)] = 1;
    reached(at(hx, hy));
    while (!queue.empty()) {
      const size_t t = queue.front();
      queue.pop_front();
      // The stopping tile was marked before its spread is cut, which lets line tiles survive the
      // masks below. Lines may step diagonally, but a flood over 4-neighbours cannot slip through
      // such a step.
      if (line[t] & stop) continue;
      const int32_t x = static_cast<int32_t>(t % width), y = static_cast<int32_t>(t / width);
      for (int k = 0; k < 4; ++k) {
        const int32_t nx = x + DX[k], ny = y + DY[k];
        if (!on_map(nx, ny) || seen[at(nx, ny)]) continue;
        bool enter;
        // With the vector, the terrain of the tile being entered decides, and terrain numbers
        // outside it are refused. Otherwise the side bits of the tile being left decide.
        if (use_vector) {
          const int32_t terrain = host->tile_terrain(nx, ny);
          enter = terrain >= 0 && terrain < static_cast<int32_t>(vector.size()) && vector[static_cast<size_t>(terrain)] > 0;
        } else {
          enter = (sides(x, y) & SIDE[k]) != 0;
        }
        if (!enter) continue;
        seen[at(nx, ny)] = 1;
        reached(at(nx, ny));
        queue.push_back(at(nx, ny));
      }
    }
  };

  // 2. A line keeps only the tiles its own player can reach from home.
  std::vector<uint8_t> kept(tiles, 0);
  for (int32_t p = 1; p <= slots; ++p) {
    int32_t hx, hy;
    if (!home_of(p, hx, hy)) continue;
    const uint8_t bit = static_cast<uint8_t>(1u << (p - 1));
    flood(hx, hy, bit, [&](size_t t) { kept[t] |= bit; });
  }
  for (size_t t = 0; t < tiles; ++t) line[t] &= kept[t];

  // 3. ... and only where an enemy coming from its own home would meet it.
  std::fill(kept.begin(), kept.end(), 0);
  for (int32_t j = 1; j <= slots; ++j) {
    int32_t hx, hy;
    if (!home_of(j, hx, hy)) continue;
    uint8_t enemies = 0;
    for (int32_t k = 1; k <= slots; ++k) {
      int32_t kx, ky;
      if (k != j && home_of(k, kx, ky) && !host->is_ally(j, k)) enemies |= static_cast<uint8_t>(1u << (k - 1));
    }
    // For player 1 with enemies 2 and 3 the mask is 2 | 4 = 6: the flood stops at either enemy's
    // line and confirms both bits on the tiles it reaches. Player 1's own line does not hold it
    // back.
    if (enemies) flood(hx, hy, enemies, [&](size_t t) { kept[t] |= enemies; });
  }
  for (size_t t = 0; t < tiles; ++t) line[t] &= kept[t];

  // 4. Thinning: the passable stretches of a line and at most one barrier tile past each entry.
  if (use_vector) {
    // -1 marks a tile not reached yet; higher values control how far the spread goes along the
    // line.
    std::vector<int8_t> count(tiles);
    for (int32_t p = 1; p <= slots; ++p) {
      int32_t hx, hy;
      if (!home_of(p, hx, hy)) continue;
      const uint8_t bit = static_cast<uint8_t>(1u << (p - 1));
      std::fill(count.begin(), count.end(), int8_t(-1));
      std::deque<size_t> queue{at(hx, hy)};
      count[at(hx, hy)] = 0;
      while (!queue.empty()) {
        const size_t t = queue.front();
        queue.pop_front();
        const int32_t x = static_cast<int32_t>(t % width), y = static_cast<int32_t>(t / width);
        const uint8_t open = sides(x, y);
        int8_t c = count[t];
        // A tile with no open side adds one to the count it was handed. Along a line, passable
        // tiles hand on 1, the first barrier turns 1 into 2 and hands on 2, and a tile that
        // receives 2 ends the spread, a barrier being raised to 3.
        if (!open && c < 100) count[t] = ++c;
        if (c == 0 || c >= 3) {
          for (int k = 0; k < 4; ++k) {
            if (!(open & SIDE[k])) continue;
            const int32_t nx = x + DX[k], ny = y + DY[k];
            if (!on_map(nx, ny) || count[at(nx, ny)] >= 0) continue;
            // Line tiles spread only to other line tiles, so ground beyond the line is reached
            // only where there is a way round it.
            count[at(nx, ny)] = (line[at(nx, ny)] & bit) ? 1 : 0;
            queue.push_back(at(nx, ny));
          }
        } else if (c == 1 || (c == 2 && !open)) {
          for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
              const int32_t nx = x + dx, ny = y + dy;
              if ((dx == 0 && dy == 0) || !on_map(nx, ny) || count[at(nx, ny)] >= 0 || !(line[at(nx, ny)] & bit))
                continue;
              count[at(nx, ny)] = c;
              queue.push_back(at(nx, ny));
            }
        }
      }
      for (size_t t = 0; t < tiles; ++t)
        if (count[t] < 0) line[t] &= static_cast<uint8_t>(~bit);
    }
  }

  // 5. Straight runs, each started by the first tile (in row order) not yet taken.
  static constexpr int32_t RX[4] = {1, 1, 0, 1}, RY[4] = {0, 1, 1, -1};
  // Kept per player, because one tile may lie on several players' lines.
  std::vector<uint8_t> taken(tiles, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t p = 1; p <= slots; ++p) {
        const uint8_t bit = static_cast<uint8_t>(1u << (p - 1));
        if (!(line[at(x, y)] & bit) || (taken[at(x, y)] & bit)) continue;
        const bool open = sides(x, y) != 0;
        // A run stays on one kind of tile, so a line passing from passable ground onto a barrier
        // is cut there.
        auto continues = [&](int32_t nx, int32_t ny) {
          return on_map(nx, ny) && (line[at(nx, ny)] & bit) && !(taken[at(nx, ny)] & bit) && (sides(nx, ny) != 0) == open;
        };
        int32_t d = 0;
        while (d < 4 && !continues(x + RX[d], y + RY[d])) ++d;
        // Open tiles from (4,7) to (6,7) become one run of length 3; a tile with nothing to
        // continue to stays a run of length 1 with equal ends.
        Start_Run run{open, 1, x, y, x, y};
        taken[at(x, y)] |= bit;
        if (d < 4)
          while (continues(run.x2 + RX[d], run.y2 + RY[d])) {
            run.x2 += RX[d], run.y2 += RY[d];
            taken[at(run.x2, run.y2)] |= bit;
            ++run.length;
          }
        auto& list = lists[static_cast<size_t>(p - 1)];
        // Inserted at the front, so the run found last comes first.
        list.insert(list.begin(), run);
      }
  return lists;
}
