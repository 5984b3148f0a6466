// The program's one tile search: best first over map tiles with an octile heuristic, a
// turn penalty and a work budget, and the entry points that choose between the passability
// tree's coarse route and the tile search.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "units/movement/kvo_path_host.h"

class KVO_Avoidance_Polygon_Set;
class KVO_Path;
class KVO_Passability_Tree;

// Work allowed per tile of straight distance, in hundredths of a cell: 2500 (25 cells per
// tile) at start; the application sets 5000 or 7500 by the game's option; -1 removes the
// proportional limit.
extern int32_t path_search_effort;

class KVO_Path_Finder {
 public:
  static constexpr int32_t SIDE = 255;
  static constexpr int32_t CELLS = SIDE * SIDE;
  static constexpr int32_t HEAP_ROOM = CELLS;  // entries besides the sentinel
  static constexpr int32_t EXPANSION_CAP = 20000;
  static constexpr int32_t MAX_COLLECTED = 128;
  static constexpr int32_t MAX_IGNORED = 255;

  KVO_Path_Finder();
  virtual ~KVO_Path_Finder() = default;

  // Binds the finder to a map through its host (null: the given size, nothing to search).
  void set_map(int32_t w, int32_t h, KVO_Path_Host* host);
  KVO_Path_Host* get_host() const { return host; }
  uint8_t search(int32_t sx, int32_t sy, int32_t gx, int32_t gy, const KVO_Path_Unit* unit, float range,
                 int32_t target_id, float* out_cost, int32_t pass_player, int32_t pass_class, KVO_Path* path,
                 uint8_t use_range);
  void get_collected_ids(std::vector<int32_t>& out) const;
  // The short-range avoidance route after its argument checks: 0 the start is within
  // range, 1 a path to the goal area, 2 a path that ends short of it, 3 none, 4 bad arguments.
  int find_path(KVO_Avoidance_Polygon_Set* avoidance, float sx, float sy, float gx, float gy, float unit_radius,
                float range, int32_t target_id, const int32_t* ignore_ids, int32_t ignore_count,
                const int32_t* extra_ids, int32_t extra_count, KVO_Path* path, const std::vector<float>& terrain_row,
                bool keep_window, int32_t player);
  // The unit's path test: the tree (when given) as a first verdict, the avoidance route
  // within 10 tiles (when a set is given), then the tile search.
  int find_unit_path(const KVO_Path_Unit& unit, int32_t target_id, float sx, float sy, float gx, float gy,
                     float range, float* out_length, int32_t pass_player, int32_t pass_class,
                     KVO_Passability_Tree* tree, uint8_t use_range, KVO_Avoidance_Polygon_Set* avoidance = nullptr,
                     bool keep_window = false);
  // With a tree, the tree's route into the path (or a scratch one) and its length; without,
  // the tile search's verdict.
  int find_path_between(const KVO_Path_Unit& unit, float* out_length, float sx, float sy, float gx, float gy,
                        float range, int32_t pass_player, int32_t pass_class, KVO_Path* path,
                        KVO_Passability_Tree* tree, int32_t target_id, int32_t avoid_count, const int32_t* avoid_rects);

  // Cells a computer player's search may expand per tile of straight distance; a caller that
  // wants a shorter or longer look sets it for its searches and puts it back.
  static constexpr int32_t COMPUTER_EFFORT = 25;
  int32_t computer_effort = COMPUTER_EFFORT;

  // Terrain indices counted passable for one search (-1 none).
  std::array<int32_t, 5> extra_passable{-1, -1, -1, -1, -1};

  // What the last search did, for tests and benchmarks.
  int32_t get_expanded_count() const { return expanded_count; }
  int32_t get_refill_count() const { return refill_count; }
  uint8_t get_generation() const { return generation; }
  bool heap_was_full() const { return heap_full; }
  // Room of the open list; tests lower it to reach a full list.
  void set_heap_room(int32_t n) { heap_room = n < 1 ? 1 : n > HEAP_ROOM ? HEAP_ROOM : n; }

  // T[n] = trunc(n x 1.4142f x 16 + 0.5): n diagonal steps in sixteenths of a tile.
  static const std::array<int32_t, 256>& step_costs();
  static int32_t octile(int32_t ax, int32_t ay, int32_t bx, int32_t by);

  // Directions in the order tried, and the three back steps each one excludes.
  static constexpr int8_t DX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
  static constexpr int8_t DY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
  static constexpr uint8_t BACK_MASK[8] = {0x38, 0x70, 0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C};

 private:
  struct Open_Entry {
    uint8_t x, y;
    int32_t f;
  };
  bool push(int32_t x, int32_t y, int32_t f);
  void pop();
  bool build_path(int32_t ex, int32_t ey, int32_t sx, int32_t sy, const KVO_Path_Unit& unit, int32_t pass_player,
                  int32_t pass_class, KVO_Path* path);
  bool cell_passable(int32_t cx, int32_t cy, int32_t mx, int32_t my, int n, bool in_goal, bool has_target,
                     const KVO_Path_Unit& unit, int32_t pass_player, int32_t pass_class);
  bool has_extra_terrains() const;

  int32_t width = SIDE, height = SIDE;
  KVO_Path_Host* host = nullptr;
  std::vector<uint8_t> visit;    // x * 255 + y: bits 3-7 generation, bits 0-2 entering direction
  std::vector<int32_t> cost;     // x * 255 + y: f with which the cell was last reached
  std::vector<Open_Entry> open;  // 1-based heap; entry 0 is the sentinel
  int32_t open_count = 0;
  int32_t heap_room = HEAP_ROOM;
  int32_t expanded_count = 0;
  uint8_t generation = 240;
  int32_t refill_count = 0;
  bool heap_full = false;
  int32_t collected_count = 0;
  std::array<int32_t, MAX_COLLECTED> collected{};
  // Per-search inputs.
  const uint32_t* words = nullptr;
  uint32_t terrain_block = 0, obstruction_block = 0;
  bool extra_terrains = false;
  std::array<int32_t, MAX_IGNORED> ignore{};
  int32_t ignore_count = 0;
  int32_t goal_x0 = 0, goal_y0 = 0, goal_x1 = 0, goal_y1 = 0;
};

// The program's finder, bound to each new or loaded map.
KVO_Path_Finder& path_finder();
