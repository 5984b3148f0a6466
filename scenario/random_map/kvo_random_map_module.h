// The base of every piece of the random map generator: a module bound to the map, owning
// child modules that run in ascending priority, sharing with its parent a work grid and a
// grid of tile nodes as large as the map. The nodes make the frontier and candidate lists
// of every module without allocating; the module also has the best-first tile path search
// of the connections, the shuffle and the avoid grid.
//
// Every number is drawn from the shared generator, so one seed gives one map everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/random.h"

class KVO_Map;
struct KVO_Tile;

// One tile's list node (one per tile; a node is in at most one list at a time). A list is
// headed by a separate node whose column and row are -1.
struct Random_Map_Tile_Node {
  int32_t column = -1, row = -1;
  int32_t value = 0;   // free use: a land index, a clump index
  float cost = 0;      // the path search's accumulated cost
  float key = 0;       // the sort key
  Random_Map_Tile_Node* next = nullptr;
  Random_Map_Tile_Node* previous = nullptr;
};

struct Random_Map_Avoid_Point {
  int32_t column = 0, row = 0, radius = 0, weight = 0;
};

// The generation log: one line per message, kept for the caller (a test, the tool's --log)
// and written nowhere else.
struct Random_Map_Log {
  std::vector<std::string> lines;
  void add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool contains(const std::string& text) const;
};

// The work grids a top module owns and its children share.
struct Random_Map_Grids {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> work;                 // width x height, row by row
  std::vector<Random_Map_Tile_Node> nodes;   // width x height, columns and rows filled
  Random_Map_Log log;
};

// Polled between the modules of a run so that a multiplayer game stays responsive while the
// map is made; none until a game over the network sets it.
std::function<void()>& random_map_poll_messages();

// The poll for the length of one map build; the one before comes back when the build ends,
// however it ends, so no poll outlives the session it belongs to.
class Random_Map_Poll_Scope {
 public:
  explicit Random_Map_Poll_Scope(std::function<void()> poll) : kept(std::move(random_map_poll_messages())) {
    random_map_poll_messages() = std::move(poll);
  }
  ~Random_Map_Poll_Scope() { random_map_poll_messages() = std::move(kept); }
  Random_Map_Poll_Scope(const Random_Map_Poll_Scope&) = delete;
  Random_Map_Poll_Scope& operator=(const Random_Map_Poll_Scope&) = delete;

 private:
  std::function<void()> kept;
};

// Draws scaled as the generator's rules have them: r x n / 32767 in integer arithmetic, so
// n itself comes out only for r = 32767.
inline int32_t rm_draw(int64_t n) { return int32_t(int64_t(skarn_rand()) * n / 32767); }
inline int32_t rm_percent() { return rm_draw(100); }

class KVO_RANDOM_MAP_MODULE {
 public:
  // Binds to the map; with a parent, shares its grids (the parent adopts the module); without
  // one and with the flag, makes the grids.
  KVO_RANDOM_MAP_MODULE(KVO_Map* map, KVO_RANDOM_MAP_MODULE* parent, bool allocate);
  virtual ~KVO_RANDOM_MAP_MODULE();
  KVO_RANDOM_MAP_MODULE(const KVO_RANDOM_MAP_MODULE&) = delete;
  KVO_RANDOM_MAP_MODULE& operator=(const KVO_RANDOM_MAP_MODULE&) = delete;

  // The module's generation step (slot 1); the base runs the children.
  virtual bool module() { return map_step(); }
  // Runs the children by priority, drawing once before and once after each success.
  bool map_step();

  // Takes a child module into the front of the children.
  KVO_RANDOM_MAP_MODULE* adopt(std::unique_ptr<KVO_RANDOM_MAP_MODULE> child);
  void set_map(KVO_Map* map);
  void allocate_grids();
  void free_grids();
  void clear_node_lists();

  // ---- node lists ----
  static void reset_head(Random_Map_Tile_Node& head);
  void insert_sorted(Random_Map_Tile_Node& head, int32_t column, int32_t row, int32_t value, float key);
  bool pop_front(Random_Map_Tile_Node& head, int32_t& column, int32_t& row, int32_t& value);
  static void move_after(Random_Map_Tile_Node& head, Random_Map_Tile_Node* node);
  static void unlink(Random_Map_Tile_Node* node);
  static void detach(Random_Map_Tile_Node& head);
  static void shuffle(Random_Map_Tile_Node& head);

  // Best-first search over the map with a cost per terrain (0 or less: closed). On success
  // the work grid holds on every reached tile the direction it was entered from.
  bool find_path(int32_t start_column, int32_t start_row, int32_t& goal_column, int32_t& goal_row,
                 const float* costs);
  // Fills the work grid with min(101, sum of weight x (radius - distance)) over the points.
  void build_avoid_grid(const Random_Map_Avoid_Point* points, int32_t count);

  // ---- tile access ----
  bool on_map(int32_t c, int32_t r) const { return c >= 0 && r >= 0 && c < width && r < height; }
  KVO_Tile& tile(int32_t c, int32_t r);
  uint8_t& work(int32_t c, int32_t r) { return grids->work[size_t(r) * size_t(width) + size_t(c)]; }
  Random_Map_Tile_Node* node(int32_t c, int32_t r) { return &grids->nodes[size_t(r) * size_t(width) + size_t(c)]; }
  Random_Map_Log& log() { return grids->log; }

  KVO_RANDOM_MAP_MODULE* parent = nullptr;
  // In run order once sorted; a new child goes to the front.
  std::vector<std::unique_ptr<KVO_RANDOM_MAP_MODULE>> children;
  KVO_Map* map = nullptr;
  KVO_Tile** tiles = nullptr;
  int32_t width = 0, height = 0, width_1 = -1, height_1 = -1;
  float priority = 0;
  Random_Map_Grids* grids = nullptr;

 private:
  std::unique_ptr<Random_Map_Grids> own_grids;
};
