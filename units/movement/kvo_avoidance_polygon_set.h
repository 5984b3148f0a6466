// Short-range obstruction avoidance: obstacles within a window of tiles become convex hulls
// grown by the unit's radius, and a best-first search over their corners finds a way round
// them in continuous coordinates. One set belongs to each obstruction index.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "units/movement/kvo_avoidance_polygon.h"
#include "units/movement/kvo_path_host.h"

class KVO_Path;

class KVO_Avoidance_Polygon_Set {
 public:
  static constexpr int32_t ITERATION_LIMIT = 64;
  static constexpr int32_t MAX_GROWTHS = 2;
  static constexpr int32_t MAX_WINDOW_TILES = 100;
  static constexpr int32_t QUERY_CAPACITY = 256;
  static const std::array<KVO_Point2, 16> ESCAPE_DIRECTIONS;

  explicit KVO_Avoidance_Polygon_Set(KVO_Path_Host* host) : host(host) {}

  void prepare(uint8_t ignore_mode, const int32_t* ids, int32_t count, uint32_t terrain_mask);
  // 0 already within range, 1 a path to the goal area, 2 a path that ends short of it, 3 no
  // usable path (empty), 4 bad arguments. Mode 0 tries the detour first, mode 1 only the
  // detour, other modes only the full search.
  int find_avoidance_path(float sx, float sy, float radius, float gx, float gy, int32_t target_id, float range,
                          uint32_t terrain_mask, KVO_Path* path, bool keep_window, int32_t player,
                          const int32_t* extra_ids, int32_t extra_count, int mode);
  void reset_window() { window = {-1, -1, -1, -1}; }

  int32_t get_nodes_taken() const { return nodes_taken; }
  int32_t get_growths() const { return growths; }
  int32_t get_max_hits() const { return max_hits; }
  const std::vector<KVO_Avoidance_Polygon>& get_polygons() const { return polygons; }
  const std::array<int32_t, 4>& get_window() const { return window; }

 private:
  // A way out of a polygon: from the point (through mid, an escape point, when it stood in
  // an obstacle rectangle) to exit on or just past the outline edge `edge`.
  struct Route {
    KVO_Point2 mid;
    bool has_mid;
    KVO_Point2 exit;
    int32_t edge;
  };
  struct Node {
    float x, y;
    int32_t parent;
    float g, h, f;
    int32_t polygon, corner;
    bool closed;
  };
  bool try_detour(float sx, float sy, float gx, float gy, float radius, int32_t target, KVO_Path* path);
  void build_polygons(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t add_obstacle_rect(float x0, float y0, float x1, float y1);
  int32_t polygon_at(float x, float y) const;
  // Up to 4 routes out of the polygon from the point; false when none can start.
  bool escape_routes(const KVO_Avoidance_Polygon& poly, KVO_Point2 p, std::vector<Route>& out) const;
  void add_tile_obstacle(int32_t x, int32_t y, int32_t polygon);
  void add_object_obstacles(int32_t x, int32_t y, int32_t polygon);
  bool grow_window();
  int32_t add_node(float x, float y, int32_t parent, int32_t polygon, int32_t corner, bool open);
  bool segment_blocked(float x0, float y0, float x1, float y1);
  int32_t query(float x0, float y0, float x1, float y1, int32_t capacity);
  void smooth_and_emit_path(int32_t last, KVO_Path* path);
  bool in_margin(float x, float y) const {
    return x >= radius && y >= radius && x <= width - radius && y <= height - radius;
  }
  bool is_ignored(int32_t id) const;
  bool is_extra(int32_t id) const;
  float target_distance(float x, float y) const;

  KVO_Path_Host* host;
  std::vector<KVO_Avoidance_Polygon> polygons;
  std::vector<Node> nodes;
  std::vector<int32_t> open_list;  // ascending f; a new node goes after nodes of equal f
  uint8_t ignore_mode = 0;
  std::vector<int32_t> ignore;
  std::array<int32_t, 4> window{-1, -1, -1, -1};
  std::vector<KVO_Path_Hit> hits = std::vector<KVO_Path_Hit>(QUERY_CAPACITY);
  // Per-search inputs.
  float width = 0, height = 0, radius = 0, range = 0, gx = 0, gy = 0, margin = 0;
  uint32_t mask = 0;
  int32_t player = 0, target = -1;
  bool has_target = false;
  KVO_Path_Target target_box;
  const int32_t* extra = nullptr;
  int32_t extra_count = 0;
  int32_t nodes_taken = 0, growths = 0, max_hits = 0;
  std::vector<KVO_Path_Tile_Object> tile_scratch;
  std::vector<Route> goal_routes;
};
