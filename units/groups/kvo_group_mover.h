// A moving point with an orientation that follows a move order as a unit does, without
// being an object in the world: the base of the formation. A leader unit of the group
// stands in for everything that needs a unit (the search budget, size and terrain row).
#pragma once

#include <cstdint>

#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_host.h"

class KVO_Avoidance_Polygon_Set;
class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Game_World;
class KVO_Move_Order;
class KVO_Passability_Tree_Cache;

// A vector of the movement code: x, altitude, y (the waypoint layout).
using KVO_Vector3 = KVO_Waypoint;

// A vector's 12 bytes in a saved record: x, altitude, y.
void kvo_write_vector(KVO_Byte_Writer& w, KVO_Vector3 v);
KVO_Vector3 kvo_read_vector(KVO_Byte_Reader& r);

// What the steering searches with; filled by the world, or by a test.
struct KVO_Movement_Services {
  KVO_Game_World* world = nullptr;
  KVO_Path_Host* host = nullptr;
  KVO_Passability_Tree_Cache* trees = nullptr;
  KVO_Avoidance_Polygon_Set* avoidance = nullptr;
};

class KVO_Group_Mover {
 public:
  static constexpr int MAX_PASSES = 20;
  enum : int32_t { MOVED = 1, PLACEMENT_PENDING = 2 };
  struct Orientation {
    KVO_Vector3 position{}, forward{1, 0, 0}, up{0, 1, 0}, side{0, 0, -1};
  };

  explicit KVO_Group_Mover(const KVO_Movement_Services& services = {});
  virtual ~KVO_Group_Mover();
  KVO_Group_Mover(const KVO_Group_Mover&) = delete;
  KVO_Group_Mover& operator=(const KVO_Group_Mover&) = delete;

  KVO_Vector3 get_position() const { return committed.position; }
  void set_position(float x, float y, float z);
  KVO_Vector3 get_forward() const { return committed.forward; }
  KVO_Vector3 get_up() const { return committed.up; }
  KVO_Vector3 get_side() const { return committed.side; }
  bool set_orientation(KVO_Vector3 forward, KVO_Vector3 up, bool reset_committed);
  KVO_Vector3 get_velocity() const { return velocity; }
  void set_velocity(KVO_Vector3 v) { velocity = v; }
  float get_forward_speed() const { return velocity.y; }
  void set_forward_speed(float v) { velocity.y = v; }
  void set_max_speed(float v) { max_speed = v; }
  float get_forward_acceleration() const { return acceleration.y; }
  void set_forward_acceleration(float v) { acceleration.y = v; }
  float get_vertical_speed() const { return velocity.z; }
  void set_vertical_speed(float v) { velocity.z = v; }
  float get_side_speed() const { return velocity.x; }
  void set_side_speed(float v) { velocity.x = v; }
  KVO_Vector3 get_acceleration() const { return acceleration; }
  void set_acceleration(KVO_Vector3 a) { acceleration = a; }
  float get_vertical_acceleration() const { return acceleration.z; }
  void set_vertical_acceleration(float v) { acceleration.z = v; }
  float get_side_acceleration() const { return acceleration.x; }
  void set_side_acceleration(float v) { acceleration.x = v; }
  float get_turn_radius() const { return turn_radius; }
  float get_turn_speed() const { return turn_speed; }
  bool set_turn_radius(float radius, float speed);
  float get_turn_rate() const { return turn_rate; }
  float get_turn_period_rate() const { return period_rate; }
  void set_turn_period(float period);
  bool is_moving() const { return velocity.x != 0 || velocity.z != 0 || velocity.y != 0; }
  void stop();
  void stop_and_clear_path();
  int update_steering(int use_budget, int unused = 0);
  virtual void commit_movement();
  virtual void arrived(const KVO_Waypoint& last) { (void)last; }
  bool test_flag(int n) const { return n >= 0 && n < 32 && (flags >> n & 1); }
  void set_flag(int n, bool on);
  void set_flags(int32_t word) { flags = word; }
  virtual void save(KVO_Byte_Writer& w) const;
  virtual bool load(KVO_Byte_Reader& r);

  bool has_active_path() const;
  void trim_path();
  KVO_Path* get_current_path();
  bool is_on_last_waypoint();
  float signed_angle_to(KVO_Vector3 wanted, KVO_Vector3 current, float dt, int limit) const;
  static int arrival_test(KVO_Vector3 waypoint, KVO_Vector3 from, KVO_Vector3 to);
  void turn_by(float angle);

  KVO_Move_Order* get_move_order() { return move_order; }
  // Passes the last steering ran (for tests).
  int get_passes() const { return passes; }

  KVO_Movement_Services services;
  const KVO_Path_Unit* leader = nullptr;  // set by the derived class; not saved
  float max_speed = 0;
  int32_t search_wait_count = 0;
  KVO_Vector3 extra_a{}, extra_b{};  // kept and saved for the derived class

 protected:
  // One step of steering; 0 when it ended without moving on.
  void steer(int use_budget, float dt);
  // Planning for the head order's waypoint: true to start a new pass.
  bool plan(int use_budget, KVO_Path* path, const KVO_Waypoint& waypoint, float target_distance, bool& end);
  bool advance_waypoint(KVO_Path* path);
  float target_distance() const;

  Orientation committed, working;
  KVO_Vector3 velocity{};      // speeds along side (x slot), up (altitude slot) and forward (y slot)
  KVO_Vector3 acceleration{};
  float turn_radius = 0, turn_speed = 3.4028235e38f, turn_rate = 3.4028235e38f, turn_period = 0,
        period_rate = 3.4028235e38f;
  KVO_Move_Order* move_order = nullptr;
  int32_t flags = PLACEMENT_PENDING;
  int passes = 0;
};
