// A list of waypoints a unit or a group walks along. Shared paths live in the world's
// registry by id and are reference counted by the move orders that follow them; working
// paths (id -1) belong to their maker.
#pragma once

#include <cstdint>
#include <vector>

class KVO_Byte_Reader;
class KVO_Byte_Writer;

// A point of the movement code: x, then the altitude, then y, in tiles.
struct KVO_Waypoint {
  float x = 0, z = 0, y = 0;
};

class KVO_Path {
 public:
  enum : uint32_t { PATROL = 1, BACK_AND_FORTH = 2, GOING_FORWARDS = 4 };
  // A saved path holds at most one waypoint per tile of the largest map.
  static constexpr int32_t MAX_LOADED_POINTS = 255 * 255;

  explicit KVO_Path(int32_t path_id = -1) : id(path_id) {}

  void clear();
  KVO_Waypoint get_waypoint(int32_t index) const;
  int append_waypoint(const KVO_Waypoint& p);
  int insert_first_waypoint(const KVO_Waypoint& p);
  int remove_waypoint(int32_t index);
  void compute_length();
  int32_t next_index(int32_t current, int commit);
  // Shortest distance from the point to the lines through consecutive waypoints; a pair
  // at one place (no line through it) counts as the distance to that point.
  float distance_to(const KVO_Waypoint& p) const;
  int is_ignored(int32_t object_id) const;
  int set_ignore_ids(const int32_t* ids, int32_t n);
  void copy_into(KVO_Path& other) const;
  int reserve(int32_t n);
  void save(KVO_Byte_Writer& w) const;
  // Reads the record into this path; false (and the reader marked failed) for a record
  // whose counts are out of bounds.
  bool load(KVO_Byte_Reader& r);

  int32_t get_count() const { return count; }
  int32_t get_capacity() const { return capacity; }
  const KVO_Waypoint* data() const { return points.data(); }
  bool is_patrol() const { return (flags & PATROL) != 0; }

  // The world's registry ring.
  KVO_Path* next = this;
  KVO_Path* prev = this;
  int32_t id = -1;
  float length = 0;          // tiles, kept by the path's owner
  int32_t created = 0;       // world time (ms) the registry made it
  uint32_t flags = BACK_AND_FORTH | GOING_FORWARDS;
  int32_t capacity_step = 4;
  int32_t ref_count = 0;
  std::vector<int32_t> ignore_ids;

 private:
  bool grow();
  int32_t count = 0;
  int32_t capacity = 0;
  std::vector<KVO_Waypoint> points;  // capacity slots, count in use
};
