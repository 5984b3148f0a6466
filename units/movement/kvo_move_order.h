// What a moving object or a group mover walks right now: a shared path with the waypoint
// being approached, a state, a range and a target, and the chain of parent orders that
// take over when it ends (current, parent, ..., root).
#pragma once

#include <cstdint>

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Game_World;
class KVO_Path;

class KVO_Move_Order {
 public:
  enum : uint32_t { INC_WP_NU = 1, INC_SUB_WP_NU = 2, TARGET_TOUCHED = 4 };
  enum : int32_t { WALKING = 0, NEEDS_PATH = 2, FOLLOWING = 3, ARRIVED = 4, GIVEN_UP = 5, STOPPED = 6 };

  // The world owns the path registry the order's references count in (none in tests of
  // the order alone: references are then never released).
  explicit KVO_Move_Order(KVO_Game_World* world = nullptr);
  ~KVO_Move_Order();
  KVO_Move_Order(const KVO_Move_Order&) = delete;
  KVO_Move_Order& operator=(const KVO_Move_Order&) = delete;

  void clear();
  void finish();
  void follow_path_to_target(KVO_Path* p, float range, int32_t target);
  void follow_path(KVO_Path* p);
  void set_chain(KVO_Move_Order* order, int32_t mode) { parent = order, chain_mode = mode; }
  int32_t get_last_path_id() const;
  KVO_Path* get_last_path() const;
  KVO_Move_Order* get_last_sub_order();
  // The order's path, looked up by id and cached when the pointer was not restored yet.
  KVO_Path* resolve_path();
  int has_more_waypoints();
  int32_t take_retry(int decrement);
  void set_flag(int bit, int value);
  bool test_flag(uint32_t mask) const { return (flags & mask) != 0; }
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);
  // Drops this order's parent without deleting it (the caller takes it over).
  KVO_Move_Order* detach_parent();
  // A finished sub-order hands over to its parent by its chain mode (1: the parent's next
  // waypoint, 2 and 3: a new path, 2 stepping a patrol on) and deletes itself; gives the parent.
  KVO_Move_Order* finish_into_parent();

  // Ids given so far; every order made takes the next one.
  static int32_t id_counter;

  KVO_Game_World* world;
  int32_t id;
  KVO_Move_Order* parent = nullptr;  // owned
  int32_t chain_mode = 0;
  int32_t kind = 0;
  KVO_Path* path = nullptr;
  int32_t path_id = -1;
  int32_t waypoint_index = 0;
  int32_t state = 0;
  float range = 0;
  int32_t target_id = -1;
  float delay = 0;
  int32_t retries = 10;
  uint32_t flags = 0;

 private:
  void release_path();
  void reset_fields();
};
