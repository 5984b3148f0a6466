// A summary of the map for one kind of mover: a four-level quadtree over 8 x 8 blocks in
// which each connected passable region is one search node, with a coarse route search over
// the regions; and the world's cache of one tree per distinct terrain-restriction row,
// kept current through the ground index's map-change callback.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "units/movement/kvo_path_host.h"

class KVO_Path;

class KVO_Passability_Tree {
 public:
  static constexpr int LEVELS = 4;
  // Cell bits. Edges: open sides 1 up (row - 1), 2 left, 4 right, 8 down; search marks.
  enum : uint8_t { SIDE_UP = 1, SIDE_LEFT = 2, SIDE_RIGHT = 4, SIDE_DOWN = 8, SIDES = 15 };
  enum : uint8_t { MARK_OPEN = 0x10, MARK_CLOSED = 0x20 };
  // Flags: children wholly outside the map (bits 0-3), the goal mark, leaf and split.
  enum : uint8_t { OUTSIDE = 15, MARK_GOAL = 0x10, LEAF = 0x20, SPLIT = 0x40 };
  struct Cell {
    uint8_t edges = 0;
    uint8_t flags = 0;
  };

  KVO_Passability_Tree(KVO_Path_Host* host, const std::vector<float>& vector);
  void update_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // 0 start or goal outside the tree, 1 goal area reached, 2 the route leads to the region
  // nearest the goal, 3 the start lies in no passable region. avoid_rects: x0, y0, x1, y1
  // per rectangle, whose regions count as closed.
  uint8_t find_path(KVO_Path* path, float sx, float sy, float gx, float gy, float radius, float range,
                    int32_t reserved, int32_t avoid_count, const int32_t* avoid_rects);
  // The route's last point (from the goal end) on a tile with an open side: where a walker
  // bound for the goal can stand nearest it. False when the route has no such point.
  bool find_reachable_point(float sx, float sy, float gx, float gy, float& out_x, float& out_y);
  // A run of cells of a planned wall line round a player's start; x1 <= x2.
  struct Start_Run {
    bool open = false;  // its tiles have open sides: a gap for walls rather than a barrier
    int32_t length = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  // Wall-line planning: for player slot p (from 1) with its home tile homes[p - 1] (x < 0
  // for an empty slot), the least-cost lines between the inner and outer distance round the
  // home that separate it from the players it is not allied with, as runs (the last found
  // first). use_vector judges passability by terrain alone and thins the lines to their
  // passable stretches.
  std::vector<std::vector<Start_Run>> collect_start_areas(int32_t inner, int32_t outer, bool use_vector,
                                                          const std::vector<std::pair<int32_t, int32_t>>& homes) const;
  bool is_isolated_tile(int32_t x, int32_t y) const;
  bool is_closed_tile(int32_t x, int32_t y) const;

  const std::vector<float>& get_vector() const { return vector; }
  const Cell& cell(int level, int32_t c, int32_t r) const { return levels[level][index(level, c, r)]; }
  int32_t columns(int level) const { return w8 >> level; }
  int32_t rows(int level) const { return h8 >> level; }
  bool tile_passable(int32_t x, int32_t y) const;  // as read at the last update
  // The leaf that holds the tile: the largest leaf cell over it (level 3 down to 0).
  void leaf_of(int32_t x, int32_t y, int& level, int32_t& c, int32_t& r) const;
  int32_t get_nodes_taken() const { return nodes_taken; }

 private:
  struct Node {
    int level;
    int32_t c, r;
    int32_t cx, cy;  // centre tile
    float g, h, f;
    int32_t parent;  // node index, -1 for the start
    uint8_t entered;  // side moved through to reach it (0 for the start)
    bool shortcut;
  };
  size_t index(int level, int32_t c, int32_t r) const { return static_cast<size_t>(r) * (w8 >> level) + c; }
  Cell& at(int level, int32_t c, int32_t r) { return levels[level][index(level, c, r)]; }
  void rebuild_block(int level, int32_t c, int32_t r);
  bool read_passable(int32_t x, int32_t y) const;
  void extent(int level, int32_t c, int32_t r, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
  void add_neighbour(int level, int32_t c, int32_t r, uint8_t side, int32_t from, bool& found, int32_t& found_node);
  int32_t open_node(int level, int32_t c, int32_t r, int32_t parent, uint8_t side);
  int32_t crossing_tile(const Node& n, const Node& p, int32_t cut) const;
  int32_t middle_crossing(const Node& n, const Node& p, int32_t& x, int32_t& y) const;
  void mark_leaves(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool goal);

  KVO_Path_Host* host;
  std::vector<float> vector;
  int32_t width, height, w8, h8;
  std::vector<Cell> levels[LEVELS];
  std::vector<uint8_t> passable;  // per tile, rows by y
  std::vector<float> open_g[LEVELS];  // g of a region's open node, while marked open
  // The current update rectangle.
  int32_t ux0 = 0, uy0 = 0, ux1 = -1, uy1 = -1;
  // Search state.
  int32_t goal_x = 0, goal_y = 0;
  std::vector<Node> nodes;
  std::vector<std::pair<int, size_t>> marked;  // cells whose marks the clean-up clears
  std::vector<std::pair<std::pair<float, int32_t>, int32_t>> open_heap;
  int32_t sequence = 0;
  int32_t nodes_taken = 0;
};


class KVO_Passability_Tree_Cache {
 public:
  explicit KVO_Passability_Tree_Cache(KVO_Path_Host* host) : host(host) {}
  // The tree whose vector equals the row (same length, every value equal), or null.
  KVO_Passability_Tree* find_tree(const std::vector<float>& row) const;
  // Adds a tree for the row unless an equal one exists.
  KVO_Passability_Tree* add_tree(const std::vector<float>& row);
  void clear() { trees.clear(); }
  size_t size() const { return trees.size(); }
  // The ground index's map-change callback: data is the cache, or null for nothing.
  static void map_changed(void* data, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

 private:
  KVO_Path_Host* host;
  std::vector<std::unique_ptr<KVO_Passability_Tree>> trees;
};
