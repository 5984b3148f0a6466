// The passability tree: block labelling bottom-up, incremental rebuilds of the 8 x 8 blocks
// a change touches, the region search and its route of edge crossings.
#include "units/movement/kvo_passability_tree.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "units/movement/kvo_path.h"

namespace {
// A bit in a tile's word from host->tile_words(0); when it is set, read_passable refuses the tile
// whatever its terrain.
constexpr uint32_t OBSTRUCTED = 0x4000;
// Names the same shared border as seen from the neighbouring cell: 1 and 8 swap, as do 2 and 4.
// The default branch also takes 0, the start node's side, so callers pass only a side that was
// really moved through.
uint8_t opposite(uint8_t side) {
  switch (side) {
    case 1: return 8;
    case 8: return 1;
    case 2: return 4;
    default: return 2;
  }
}
float distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const float dx = static_cast<float>(ax - bx), dy = static_cast<float>(ay - by);
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

// Marks what lies past the map before any tile is read, because rebuild_block keeps the outside
// bits but never sets them. The row is copied, while the host is held as a plain pointer and must
// outlive the tree.
KVO_Passability_Tree::KVO_Passability_Tree(KVO_Path_Host* h, const std::vector<float>& v)
    : host(h), vector(v), width(h->map_width()), height(h->map_height()) {
  // Rounded up to whole blocks of 8, so that a 13-tile width gives 16 columns at level 0 and 2 at
  // level 3, and each cell above level 0 has four children.
  w8 = (width + 7) / 8 * 8;
  h8 = (height + 7) / 8 * 8;
  for (int k = 0; k < LEVELS; ++k) {
    levels[k].assign(static_cast<size_t>(w8 >> k) * (h8 >> k), Cell{});
    open_g[k].assign(levels[k].size(), 0);
  }
  // Child masks bottom up: a tile past the map is outside, and so is a cell of four
  // outside children for its parent.
  for (int32_t y = 0; y < h8; ++y)
    for (int32_t x = 0; x < w8; ++x)
      if (x >= width || y >= height) at(0, x, y).flags = OUTSIDE;
  for (int k = 1; k < LEVELS; ++k)
    for (int32_t r = 0; r < rows(k); ++r)
      for (int32_t c = 0; c < columns(k); ++c) {
        uint8_t m = 0;
        for (int i = 0; i < 4; ++i)
          if ((at(k - 1, 2 * c + (i & 1), 2 * r + (i >> 1)).flags & OUTSIDE) == OUTSIDE) m |= 1 << i;
        at(k, c, r).flags = m;
      }
  update_rect(0, 0, width, height);
}

bool KVO_Passability_Tree::tile_passable(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  return passable[static_cast<size_t>(y) * width + x] != 0;
}

// Asks the host directly, so only update_rect uses it; everything else goes by the stored copy. A
// terrain index outside the row, or a value not above zero, makes the tile impassable.
bool KVO_Passability_Tree::read_passable(int32_t x, int32_t y) const {
  const int32_t t = host->tile_terrain(x, y);
  if (t < 0 || t >= static_cast<int32_t>(vector.size()) || !(vector[static_cast<size_t>(t)] > 0)) return false;
  return (host->tile_words(0)[static_cast<size_t>(y) * width + x] & OBSTRUCTED) == 0;
}

// Takes the corners in either order. The rectangle grows by one tile because a changed tile also
// opens or closes sides of its neighbours: a change at x = 8 covers 7 to 9, and so rebuilds block
// columns 0 and 1.
void KVO_Passability_Tree::update_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ux0 = std::max(0, std::min(x0, x1) - 1);
  uy0 = std::max(0, std::min(y0, y1) - 1);
  ux1 = std::min(width - 1, std::max(x0, x1) + 1);
  uy1 = std::min(height - 1, std::max(y0, y1) + 1);
  if (ux0 > ux1 || uy0 > uy1) return;
  // Each tile is read once: the sides of the rectangle's tiles look one tile further.
  passable.resize(static_cast<size_t>(width) * height);
  for (int32_t y = std::max(0, uy0 - 1); y <= std::min(height - 1, uy1 + 1); ++y)
    for (int32_t x = std::max(0, ux0 - 1); x <= std::min(width - 1, ux1 + 1); ++x)
      passable[static_cast<size_t>(y) * width + x] = read_passable(x, y) ? 1 : 0;
  for (int32_t r = uy0 >> 3; r <= uy1 >> 3; ++r)
    for (int32_t c = ux0 >> 3; c <= ux1 >> 3; ++c) rebuild_block(3, c, r);
}

// Works bottom-up: the children are rebuilt first, then this cell merges their sides and decides
// whether it is one region or several. Leaf and split bits are dropped on the way down and set
// again on the way up, so a block has to be rebuilt from level 3.
void KVO_Passability_Tree::rebuild_block(int level, int32_t c, int32_t r) {
  Cell& cell = at(level, c, r);
  cell.edges &= SIDES;
  cell.flags &= OUTSIDE;
  if (level == 0) {
    // Tiles of the block outside the update rectangle keep their sides, since no passability they
    // depend on was read again.
    if (c >= ux0 && c <= ux1 && r >= uy0 && r <= uy1) {
      uint8_t e = 0;
      // A side is open only when the tiles on both of its ends are passable, so both tiles agree
      // about it. A passable tile with no passable neighbour ends up with no sides and counts as
      // closed from here on.
      if (tile_passable(c, r)) {
        if (tile_passable(c, r - 1)) e |= SIDE_UP;
        if (tile_passable(c - 1, r)) e |= SIDE_LEFT;
        if (tile_passable(c + 1, r)) e |= SIDE_RIGHT;
        if (tile_passable(c, r + 1)) e |= SIDE_DOWN;
      }
      cell.edges = e;
    }
    return;
  }
  Cell* child[4];
  bool any_split = false;
  for (int i = 0; i < 4; ++i) {
    rebuild_block(level - 1, 2 * c + (i & 1), 2 * r + (i >> 1));
    child[i] = &at(level - 1, 2 * c + (i & 1), 2 * r + (i >> 1));
    any_split = any_split || (child[i]->flags & SPLIT);
  }
  enum { UL, UR, LL, LR };
  const auto e = [&](int i) { return child[i]->edges & SIDES; };
  cell.edges = static_cast<uint8_t>(((e(LL) | e(LR)) & SIDE_DOWN) | ((e(UR) | e(LR)) & SIDE_RIGHT) |
                                    ((e(UL) | e(LL)) & SIDE_LEFT) | ((e(UL) | e(UR)) & SIDE_UP));
  // A split child splits all its ancestors, up to the top of the block, since a cell can only be
  // one region if its children are.
  bool split = any_split;
  if (!split) {
    int label[4];
    // Children with open sides start with labels 1 to 4, and closed ones get 0 and are ignored.
    // The joins then pass labels round the ring UL, UR, LR, LL and back to UL.
    for (int i = 0; i < 4; ++i) label[i] = e(i) ? i + 1 : 0;
    int joins = 0;
    if (e(UL) & SIDE_RIGHT) label[UR] = label[UL], ++joins;
    if (e(UR) & SIDE_DOWN) label[LR] = label[UR], ++joins;
    if (e(LR) & SIDE_LEFT) label[LL] = label[LR], ++joins;
    if (e(LL) & SIDE_UP) label[UL] = label[LL], ++joins;
    // The first two joins are repeated because UL may have changed its label last. With LR closed
    // and UL open to both UR and LL, the first round gives UR 1 and then UL 3; the repeat brings
    // UR to 3, so the three count as one region.
    if (e(UL) & SIDE_RIGHT) label[UR] = label[UL];
    if (e(UR) & SIDE_DOWN) label[LR] = label[UR];
    int one = 0;
    bool several = false;
    for (int i = 0; i < 4; ++i)
      if (e(i)) {
        // Two open children that touch only at a corner, such as UL and LR, keep labels 1 and 4
        // and so split the cell.
        if (one == 0) one = label[i];
        else if (label[i] != one) several = true;
      }
    // Three joins split the cell, as the region count of the search expects.
    split = joins == 3 || several;
  }
  if (split) {
    cell.flags |= SPLIT;
    // Children that are not split themselves become the search regions. An unsplit cell below the
    // top level gets neither bit until its parent splits; without either, it lies inside a larger
    // leaf, which add_neighbour relies on.
    for (Cell* ch : child)
      if (!(ch->flags & (SPLIT | LEAF))) ch->flags |= LEAF;
  } else if (level == LEVELS - 1) {
    cell.flags |= LEAF;
  }
}

// Searches from the largest cell down. Level 0 needs no test, because a tile with no leaf above it
// is its own region.
void KVO_Passability_Tree::leaf_of(int32_t x, int32_t y, int& level, int32_t& c, int32_t& r) const {
  for (int k = LEVELS - 1; k >= 1; --k)
    if (cell(k, x >> k, y >> k).flags & LEAF) {
      level = k, c = x >> k, r = y >> k;
      return;
    }
  level = 0, c = x, r = y;
}

// Stricter than the negation of tile_passable: a passable tile without passable neighbours is
// closed too.
bool KVO_Passability_Tree::is_closed_tile(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return true;
  return (cell(0, x, y).edges & SIDES) == 0;
}

bool KVO_Passability_Tree::is_isolated_tile(int32_t x, int32_t y) const {
  return is_closed_tile(x, y - 1) && is_closed_tile(x - 1, y) && is_closed_tile(x + 1, y) && is_closed_tile(x, y + 1);
}

// Inclusive tile bounds, clipped to the map: level 2, column 1 covers x 4 to 7, or 4 to 5 on a map
// 6 tiles wide.
void KVO_Passability_Tree::extent(int level, int32_t c, int32_t r, int32_t& x0, int32_t& y0, int32_t& x1,
                                  int32_t& y1) const {
  x0 = c << level, y0 = r << level;
  x1 = std::min(width - 1, x0 + (1 << level) - 1);
  y1 = std::min(height - 1, y0 + (1 << level) - 1);
}

// Marks whole leaves, not tiles: one avoided tile in an undivided 8 x 8 block closes the entire
// block to the search. A leaf may be listed in marked many times, which does no harm because
// clearing it again changes nothing.
void KVO_Passability_Tree::mark_leaves(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool goal) {
  x0 = std::max(0, x0), y0 = std::max(0, y0);
  x1 = std::min(width - 1, x1), y1 = std::min(height - 1, y1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      int k;
      int32_t c, r;
      leaf_of(x, y, k, c, r);
      Cell& cl = at(k, c, r);
      if (goal) cl.flags |= MARK_GOAL;
      else cl.edges |= MARK_CLOSED;
      marked.emplace_back(k, index(k, c, r));
    }
}

// Adds a search node for a region and puts it on the heap, or returns -1 when the region is
// already open at a lower cost. The centre is the tile at the middle of the cell: level 3, column
// 1 gives x = 8 + 4 = 12.
int32_t KVO_Passability_Tree::open_node(int level, int32_t c, int32_t r, int32_t parent, uint8_t side) {
  Node n{};
  n.level = level, n.c = c, n.r = r;
  n.cx = level == 0 ? c : (c << level) + (1 << (level - 1));
  n.cy = level == 0 ? r : (r << level) + (1 << (level - 1));
  n.parent = parent;
  n.entered = side;
  n.shortcut = false;
  if (parent < 0) {
    n.g = 0;
  } else {
    const Node& cur = nodes[static_cast<size_t>(parent)];
    // Sides 2 and 4 are the horizontal moves, so this is true when the step changes between
    // horizontal and vertical.
    const bool turn = cur.entered != 0 && ((cur.entered & 6) != 0) != ((side & 6) != 0);
    // Two cut corners never follow each other. With centres (4, 4), (12, 4) and (12, 12) and a
    // start at the first, the cost is about 11.3 instead of 16. Only the cost skips the middle
    // node; the parent link still runs through it, so the route keeps its crossing.
    if (turn && !cur.shortcut && cur.parent >= 0) {
      // A turn cuts the corner: measured from the current node's parent.
      const Node& pp = nodes[static_cast<size_t>(cur.parent)];
      n.g = 1.1f * pp.g + distance(pp.cx, pp.cy, n.cx, n.cy);
      n.shortcut = true;
    } else {
      n.g = cur.g + distance(cur.cx, cur.cy, n.cx, n.cy);
    }
  }
  n.h = distance(n.cx, n.cy, goal_x, goal_y);
  n.f = n.g + n.h;
  // A region already open at a smaller g would only come up later and find itself closed.
  float& known = open_g[level][index(level, c, r)];
  // The stored cost means something only while the open mark is set; without the mark it may be
  // left from an earlier search.
  if ((at(level, c, r).edges & MARK_OPEN) && known < n.g) return -1;
  known = n.g;
  nodes.push_back(n);
  const int32_t id = static_cast<int32_t>(nodes.size() - 1);
  // Ascending f; a new node goes before nodes of equal f.
  open_heap.push_back({{n.f, -(++sequence)}, id});
  std::push_heap(open_heap.begin(), open_heap.end(), std::greater<>());
  at(level, c, r).edges |= MARK_OPEN;
  marked.emplace_back(level, index(level, c, r));
  return id;
}

// Finds the regions behind one side of a node, whatever their size. It starts at the cell of the
// node's own level and goes down through split cells, or up when the cell lies inside a larger
// leaf. The search ends as soon as a goal region is opened, not when it is taken from the heap.
void KVO_Passability_Tree::add_neighbour(int level, int32_t c, int32_t r, uint8_t side, int32_t from, bool& found,
                                         int32_t& found_node) {
  if (found || c < 0 || r < 0 || c >= columns(level) || r >= rows(level)) return;
  const Cell& m = cell(level, c, r);
  // The facing side must be open as well; on the way down this drops the child that is walled off
  // along the border.
  if (!(m.edges & opposite(side))) return;
  if (m.flags & LEAF) {
    if (m.edges & MARK_CLOSED) return;
    const int32_t id = open_node(level, c, r, from, side);
    if (id < 0) return;
    if (m.flags & MARK_GOAL) found = true, found_node = id;
    return;
  }
  if (m.flags & SPLIT) {
    // The two children along the shared side.
    int32_t c0 = 2 * c, r0 = 2 * r, c1 = 2 * c, r1 = 2 * r;
    switch (side) {
      case SIDE_RIGHT: r1 = 2 * r + 1; break;
      case SIDE_LEFT: c0 = c1 = 2 * c + 1, r1 = 2 * r + 1; break;
      case SIDE_DOWN: c1 = 2 * c + 1; break;
      default: r0 = r1 = 2 * r + 1, c1 = 2 * c + 1; break;
    }
    add_neighbour(level - 1, c0, r0, side, from, found, found_node);
    add_neighbour(level - 1, c1, r1, side, from, found, found_node);
    return;
  }
  if (level + 1 < LEVELS) add_neighbour(level + 1, c >> 1, r >> 1, side, from, found, found_node);
}

// The along-side coordinate of a tile on n's boundary facing p whose side toward p is open,
// nearest the cut (a strictly nearer tile behind the cut wins).
int32_t KVO_Passability_Tree::crossing_tile(const Node& n, const Node& p, int32_t cut) const {
  int32_t nx0, ny0, nx1, ny1, px0, py0, px1, py1;
  extent(n.level, n.c, n.r, nx0, ny0, nx1, ny1);
  extent(p.level, p.c, p.r, px0, py0, px1, py1);
  const uint8_t toward = opposite(n.entered);
  const bool vertical_line = n.entered == SIDE_LEFT || n.entered == SIDE_RIGHT;
  const int32_t line = toward == SIDE_LEFT ? nx0 : toward == SIDE_RIGHT ? nx1 : toward == SIDE_UP ? ny0 : ny1;
  const int32_t s0 = vertical_line ? std::max(ny0, py0) : std::max(nx0, px0);
  const int32_t s1 = vertical_line ? std::min(ny1, py1) : std::min(nx1, px1);
  const auto open_at = [&](int32_t t) {
    const int32_t x = vertical_line ? line : t, y = vertical_line ? t : line;
    return (cell(0, x, y).edges & toward) != 0;
  };
  if (cut <= s0) {
    for (int32_t t = s0; t <= s1; ++t)
      if (open_at(t)) return t;
  } else if (cut >= s1) {
    for (int32_t t = s1; t >= s0; --t)
      if (open_at(t)) return t;
  } else {
    int32_t forward = -1;
    for (int32_t t = cut; t <= s1; ++t)
      if (open_at(t)) {
        forward = t;
        break;
      }
    // Backward steps stop short of the forward distance, so a tie goes forward. With a cut at 3
    // and open tiles at 1 and 6, the forward distance is 3, steps 1 and 2 are tried, and tile 1
    // wins; with 0 and 6 open, 6 wins.
    const int32_t limit = forward < 0 ? cut - s0 + 1 : forward - cut;
    for (int32_t step = 1; step < limit && cut - step >= s0; ++step)
      if (open_at(cut - step)) return cut - step;
    if (forward >= 0) return forward;
  }
  return std::clamp(cut, s0, s1);
}

// Gives a provisional crossing into n, near the middle of the shared border, for find_path to aim
// at before the real one is chosen. A level 0 region is its own crossing.
int32_t KVO_Passability_Tree::middle_crossing(const Node& n, const Node& p, int32_t& x, int32_t& y) const {
  if (n.level == 0) {
    x = n.c, y = n.r;
    return 0;
  }
  int32_t nx0, ny0, nx1, ny1, px0, py0, px1, py1;
  extent(n.level, n.c, n.r, nx0, ny0, nx1, ny1);
  extent(p.level, p.c, p.r, px0, py0, px1, py1);
  const uint8_t toward = opposite(n.entered);
  const bool vertical_line = n.entered == SIDE_LEFT || n.entered == SIDE_RIGHT;
  const int32_t line = toward == SIDE_LEFT ? nx0 : toward == SIDE_RIGHT ? nx1 : toward == SIDE_UP ? ny0 : ny1;
  const int32_t s0 = vertical_line ? std::max(ny0, py0) : std::max(nx0, px0);
  const int32_t s1 = vertical_line ? std::min(ny1, py1) : std::min(nx1, px1);
  const int32_t t = crossing_tile(n, p, (s0 + s1) / 2);
  x = vertical_line ? line : t;
  y = vertical_line ? t : line;
  return 0;
}

// Runs a best-first search over the leaves, then builds the waypoints from the end back to the
// start. Marks are written into the tree's own cells, so two searches on one tree must not
// overlap, and each return goes through clean_up.
uint8_t KVO_Passability_Tree::find_path(KVO_Path* path, float sx, float sy, float gx, float gy, float radius,
                                        float range, int32_t reserved, int32_t avoid_count,
                                        const int32_t* avoid_rects) {
  (void)reserved;
  nodes.clear();
  open_heap.clear();
  marked.clear();
  nodes_taken = 0;
  // Marks left behind would close regions or fake goals in the next search. Only the side bits of
  // edges survive, while flags lose just the goal mark, since leaf and split belong to the tree.
  const auto clean_up = [&](uint8_t result) {
    for (const auto& [k, i] : marked) {
      levels[k][i].edges &= SIDES;
      levels[k][i].flags &= static_cast<uint8_t>(~MARK_GOAL);
    }
    marked.clear();
    nodes.clear();
    open_heap.clear();
    return result;
  };
  // Cleared before any test, so results 0 and 3 leave no old route behind.
  if (path) path->clear();
  for (int32_t i = 0; avoid_rects && i < avoid_count; ++i)
    mark_leaves(avoid_rects[4 * i], avoid_rects[4 * i + 1], avoid_rects[4 * i + 2], avoid_rects[4 * i + 3], false);
  const int32_t tsx = static_cast<int32_t>(sx), tsy = static_cast<int32_t>(sy);
  const int32_t tgx = static_cast<int32_t>(gx), tgy = static_cast<int32_t>(gy);
  // The sign is tested on the floats because the cast would turn -0.5 into tile 0.
  if (sx < 0 || sy < 0 || gx < 0 || gy < 0 || tsx >= width || tsy >= height || tgx >= width || tgy >= height)
    return clean_up(0);
  goal_x = tgx, goal_y = tgy;

  // The goal area: leaves holding a passable tile within range of the goal point.
  const float reach = radius + range;
  bool any_goal = false;
  for (int32_t y = std::max(0, static_cast<int32_t>(gy - reach)); y <= std::min(height - 1, static_cast<int32_t>(gy + reach)); ++y)
    for (int32_t x = std::max(0, static_cast<int32_t>(gx - reach)); x <= std::min(width - 1, static_cast<int32_t>(gx + reach)); ++x) {
      if (!tile_passable(x, y)) continue;
      // Measures from the tile's centre to a square of half-width radius round the goal. For gx =
      // 10.5, radius 1 and range 0, x = 9 to 11 give 0 and qualify.
      const float dx = std::max(0.0f, std::fabs(static_cast<float>(x) - (gx - 0.5f)) - radius);
      const float dy = std::max(0.0f, std::fabs(static_cast<float>(y) - (gy - 0.5f)) - radius);
      const float limit = range + 0.5f;
      if (dx <= limit && dy <= limit && std::sqrt(dx * dx + dy * dy) <= limit) {
        mark_leaves(x, y, x, y, true);
        any_goal = true;
      }
    }
  // Also reached by a goal near a tile's corner: at (10.9, 10.9) with radius and range 0 the
  // distance is about 0.57 against a limit of 0.5, so the goal tile's leaf is marked here.
  if (!any_goal) mark_leaves(tgx, tgy, tgx, tgy, true);

  int sk;
  int32_t sc, sr;
  leaf_of(tsx, tsy, sk, sc, sr);
  if ((cell(sk, sc, sr).edges & SIDES) == 0) return clean_up(3);
  bool found = false;
  int32_t found_node = -1, best = -1;
  float best_h = 999999;
  const int32_t start = open_node(sk, sc, sr, -1, 0);
  // When start and goal share a region the loop is skipped, and the route is just the start and
  // the end point.
  if (cell(sk, sc, sr).flags & MARK_GOAL) found = true, found_node = start;
  static constexpr uint8_t SIDE_ORDER[4] = {SIDE_LEFT, SIDE_RIGHT, SIDE_UP, SIDE_DOWN};
  while (!found && !open_heap.empty()) {
    std::pop_heap(open_heap.begin(), open_heap.end(), std::greater<>());
    const int32_t id = open_heap.back().second;
    open_heap.pop_back();
    // A copy, because open_node appends to nodes during the loop and could move the element a
    // reference points to.
    const Node n = nodes[static_cast<size_t>(id)];
    Cell& cl = at(n.level, n.c, n.r);
    // Skips regions closed by an avoid rectangle, and older heap entries of a region that was
    // opened again at a lower cost and has been handled since.
    if (cl.edges & MARK_CLOSED) continue;
    cl.edges |= MARK_CLOSED;
    ++nodes_taken;
    // Remembers the handled region whose centre is nearest the goal, as the end of the route if no
    // goal region is reached.
    if (n.h < best_h) best_h = n.h, best = id;
    for (uint8_t side : SIDE_ORDER) {
      if (!(cl.edges & side)) continue;
      const int32_t c = n.c + (side == SIDE_RIGHT) - (side == SIDE_LEFT);
      const int32_t r = n.r + (side == SIDE_DOWN) - (side == SIDE_UP);
      add_neighbour(n.level, c, r, side, id, found, found_node);
      if (found) break;
    }
  }
  const int32_t end = found ? found_node : best;
  // No region was handled, which happens when an avoid rectangle closed the start's own leaf.
  if (end < 0) return clean_up(3);
  const uint8_t result = found ? 1 : 2;
  if (!path) return clean_up(result);

  // The end point: the goal itself when it is reached on an open tile, else the tile of the
  // end region nearest the goal.
  const Node& e = nodes[static_cast<size_t>(end)];
  KVO_Waypoint end_point;
  if (found && (cell(0, tgx, tgy).edges & SIDES)) {
    end_point = {gx, 0, gy};
  } else {
    int k = e.level;
    int32_t c = e.c, r = e.r;
    while (k > 0) {
      // The goal's cell one level down, relative to this region's first child. For the region of
      // tiles 6 to 7 both ways and goal tile (9, 6) this gives (3, 0); the right-hand children
      // score 2 against 3, and the upper one is tried first, so tile (7, 6) is chosen.
      const int32_t cx = (tgx >> (k - 1)) - 2 * c, cy = (tgy >> (k - 1)) - 2 * r;
      static constexpr int ORDER[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
      int32_t best_score = 1 << 30, bi = 0, bj = 0;
      for (const auto& ij : ORDER) {
        const Cell& ch = cell(k - 1, 2 * c + ij[0], 2 * r + ij[1]);
        if ((ch.flags & OUTSIDE) == OUTSIDE || (ch.edges & SIDES) == 0) continue;
        const int32_t score = std::max(cx - ij[0], 0) + std::max(cy - ij[1], 0);
        if (score < best_score) best_score = score, bi = ij[0], bj = ij[1];
      }
      c = 2 * c + bi, r = 2 * r + bj, --k;
    }
    end_point = {static_cast<float>(c) + 0.5f, 0, static_cast<float>(r) + 0.5f};
  }
  path->insert_first_waypoint(end_point);
  // The crossing placed last, one step nearer the goal; the walk back begins from the goal tile
  // even when the end point lies elsewhere.
  int32_t prev_x = tgx, prev_y = tgy;

  // Adds one waypoint per border crossed, each at the front, so the finished path runs from start
  // to end.
  for (int32_t id = end; nodes[static_cast<size_t>(id)].parent >= 0; id = nodes[static_cast<size_t>(id)].parent) {
    const Node& n = nodes[static_cast<size_t>(id)];
    const Node& p = nodes[static_cast<size_t>(n.parent)];
    // The line is drawn towards the start tile, or, further along the route, towards the
    // provisional crossing into the region before p.
    int32_t aim_x = tsx, aim_y = tsy;
    if (p.parent >= 0 && nodes[static_cast<size_t>(p.parent)].parent >= 0) {
      const Node& g = nodes[static_cast<size_t>(p.parent)];
      middle_crossing(g, nodes[static_cast<size_t>(g.parent)], aim_x, aim_y);
    }
    int32_t x0, y0, x1, y1;
    extent(n.level, n.c, n.r, x0, y0, x1, y1);
    const uint8_t toward = opposite(n.entered);
    const bool vertical_line = toward == SIDE_LEFT || toward == SIDE_RIGHT;
    const int32_t line = toward == SIDE_LEFT ? x0 : toward == SIDE_RIGHT ? x1 : toward == SIDE_UP ? y0 : y1;
    const int32_t p_across = vertical_line ? prev_x : prev_y, p_along = vertical_line ? prev_y : prev_x;
    const int32_t a_across = vertical_line ? aim_x : aim_y, a_along = vertical_line ? aim_y : aim_x;
    // n's side of the line: the side away from the parent.
    const bool on_node_side = (toward == SIDE_LEFT || toward == SIDE_UP) ? p_across >= line : p_across <= line;
    int32_t cut = p_along;
    // Where the straight line from the last crossing to the aim meets the border. With the border
    // at 8, the last crossing at (12, 10) and the aim at (2, 0), the cut is 10 + (-4 * -10) / -10
    // = 6. The test above also rules out a division by zero.
    if (on_node_side && p_across != line && a_across != line && a_across != p_across)
      cut = cut + (line - p_across) * (a_along - cut) / (a_across - p_across);
    const int32_t t = crossing_tile(n, p, cut);
    prev_x = vertical_line ? line : t;
    prev_y = vertical_line ? t : line;
    path->insert_first_waypoint({static_cast<float>(prev_x) + 0.5f, 0, static_cast<float>(prev_y) + 0.5f});
  }
  path->insert_first_waypoint({sx, 0, sy});
  return clean_up(result);
}

KVO_Passability_Tree* KVO_Passability_Tree_Cache::find_tree(const std::vector<float>& row) const {
  for (const auto& t : trees)
    if (t->get_vector() == row) return t.get();
  return nullptr;
}

// The returned pointer stays valid as more trees are added, because the list holds them by
// unique_ptr; clear() ends its life. A new tree reads the whole map at once.
KVO_Passability_Tree* KVO_Passability_Tree_Cache::add_tree(const std::vector<float>& row) {
  if (KVO_Passability_Tree* t = find_tree(row)) return t;
  if (row.empty()) return nullptr;
  trees.push_back(std::make_unique<KVO_Passability_Tree>(host, row));
  return trees.back().get();
}

// Goes to each tree, since the same terrain change can open a tile for one row and close it for
// another.
void KVO_Passability_Tree_Cache::map_changed(void* data, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!data) return;
  for (const auto& t : static_cast<KVO_Passability_Tree_Cache*>(data)->trees) t->update_rect(x0, y0, x1, y1);
}

// A working path stands in for a registered one: the route is read here and dropped.
bool KVO_Passability_Tree::find_reachable_point(float sx, float sy, float gx, float gy, float& out_x,
                                                float& out_y) {
  KVO_Path route;
  // The result code is not needed: a route that stops short of the goal still has points to try.
  // On false, the output values are left as they were.
  find_path(&route, sx, sy, gx, gy, 0, 0, 0, 0, nullptr);
  for (int32_t i = route.get_count() - 1; i >= 0; --i) {
    const KVO_Waypoint p = route.get_waypoint(i);
    const int32_t x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    if (cell(0, x, y).edges & SIDES) {
      out_x = p.x, out_y = p.y;
      return true;
    }
  }
  return false;
}
