// What the path finders read of the world, its map, its objects and its players, and of
// the unit that asks. One small record the world fills (and the tests fill from an ASCII
// map), so the searches stay testable on a bare grid and meet the world's classes in this
// one place.
#pragma once

#include <cstdint>
#include <vector>

// The unit as a search reads it: its id, place and owner, its prototype's movement data,
// and the ids of the units it moves with (command group members that were commanded or
// are moving, or its formation's other members), which it walks through.
struct KVO_Path_Unit {
  int32_t id = -1;
  float x = 0, y = 0, z = 0;
  int32_t player = 1;
  bool computer_player = false;
  float max_speed = 1;
  uint8_t movement_layer = 0;  // 1 = air
  std::vector<float> restriction;  // the prototype's terrain-restriction row
  float radius_x = 0.2f, radius_y = 0.2f, height = 1;
  int32_t prototype_id = -1;
  std::vector<int32_t> companions;
};

// A target object: its place and footprint radii.
struct KVO_Path_Target {
  int32_t id = -1;
  float x = 0, y = 0;
  float radius_x = 0, radius_y = 0;
};

// An obstruction a segment query met: its object id (-1 for terrain or an obstructed
// tile) and its box.
struct KVO_Path_Hit {
  int32_t id = -1;
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// An object standing on a tile, as the avoidance search sees it.
struct KVO_Path_Tile_Object {
  int32_t id = -1;
  float x = 0, y = 0, radius_x = 0, radius_y = 0, height = 0;
  bool passable = false;  // lets the searching player through
  bool moving = false;    // has a velocity
};

class KVO_Path_Host {
 public:
  virtual ~KVO_Path_Host() = default;
  virtual int32_t map_width() const = 0;
  virtual int32_t map_height() const = 0;
  // The obstruction index's tile words of a layer (0 ground, 1 air), rows by y.
  virtual const uint32_t* tile_words(uint8_t layer) const = 0;
  // The terrain classes a restriction row lets a unit enter.
  virtual uint32_t terrain_class_mask(const std::vector<float>& restriction) const = 0;
  virtual int32_t tile_terrain(int32_t x, int32_t y) const = 0;
  // Whether the tile holds an object of the layer with a height above 0 that is not listed.
  virtual bool tile_has_standing_object(int32_t x, int32_t y, uint8_t layer, const int32_t* ignore,
                                        int32_t ignore_count) const = 0;
  virtual int32_t tile_object_count(int32_t x, int32_t y) const = 0;
  // The first object on the tile of the unit class (owned by the player unless -1), or -1.
  virtual int32_t find_object_on_tile(int32_t player, int32_t unit_class, int32_t x, int32_t y) const = 0;
  virtual bool is_ally(int32_t player, int32_t other) const = 0;
  // A gate's tile: the tile is linked to its anchor and the gate there lets the player pass.
  virtual bool gate_lets_through(int32_t x, int32_t y, int32_t player) const = 0;
  virtual bool get_target(int32_t id, KVO_Path_Target& out) const = 0;
  virtual int32_t world_time() const = 0;

  // The obstruction index's segment query: what the segment, grown by the margin, meets:
  // tiles whose terrain class is outside the mask or that a footprint obstructs (not an
  // allied gate), and objects with a height, except the ignored ones (listed extras always
  // count). Answers the number of hits written, at most capacity. A zero-length segment is
  // a point query.
  virtual int32_t segment_obstructions(float x0, float y0, float x1, float y1, float margin, uint32_t terrain_mask,
                                       const int32_t* ignore, int32_t ignore_count, int32_t player,
                                       const int32_t* extra, int32_t extra_count, KVO_Path_Hit* out,
                                       int32_t capacity) const = 0;
  virtual void tile_objects(int32_t x, int32_t y, int32_t player, std::vector<KVO_Path_Tile_Object>& out) const = 0;

  // The player's path-search budget for the current world update: whether a mover that
  // has waited that many updates may search now, and the count of searches made.
  virtual bool may_search_path(int32_t player, int32_t waited) { return (void)player, (void)waited, true; }
  virtual void count_path_search(int32_t player) { (void)player; }
};

// Footprint distance: per axis the centre distance less both radii, not below 0.
float footprint_distance(const KVO_Path_Unit& unit, const KVO_Path_Target& target);
