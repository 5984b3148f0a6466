// The moving object: an animated object with a facing, a speed model, the player's waypoints
// and the chain of move orders it follows, path queries, and the movement update that plans
// and steers one world step at a time. The base of the action object and every unit.
// Saved record: the animated object's, then the moving fields (see save()).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/kvo_animated_object.h"

class KVO_Obstruction_Index;
class KVO_Path;
class KVO_Move_Order;
struct KVO_Path_Unit;

class KVO_Moving_Object : public KVO_Animated_Object {
 public:
  // The speed model, made on demand: component 2 (y) of each is along the forward vector.
  struct Velocity {
    KVO_Object_Vector velocity{}, acceleration{};
  };
  // Most searches one unit may make in one movement update.
  static constexpr int MAX_SEARCHES_PER_UPDATE = 3;
  // Orders of one saved chain: planning never nests deeper than a few levels.
  static constexpr int32_t MAX_LOADED_ORDERS = 64;

  KVO_Moving_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag);
  KVO_Moving_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);
  ~KVO_Moving_Object() override;

  // ---- the operation table ----
  void reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;
  int update() override;
  void save(KVO_Byte_Writer& out) override;
  float set_position(float x, float y, float z) override;
  float set_altitude(float z) override;
  void set_sprite(KVO_Sprite* s) override;
  void change_master(KVO_Master_Static_Object* m) override;
  void replace_master(KVO_Master_Static_Object* m) override;
  void rotate_facet(int32_t n) override;
  void set_angle(float a) override;
  KVO_Static_Object* create_dead_object() override;
  bool is_moving() override { return speed > 0; }
  float get_angle() override { return angle; }
  float get_max_speed() override;
  int is_area_clear(float x, float y, float, float) override;
  int can_be_placed_at(float x, float y) override;
  void set_command_flag(int value) override { command_flag = uint8_t(value); }
  bool get_command_flag() override;
  int canPath(int32_t target_id, float range, float* out_length, int32_t pass_player, int32_t pass_class,
              int keep_window) override;
  int canPath(const KVO_Object_Vector& to, float range, int32_t target_id, float* out_length, int32_t pass_player,
              int32_t pass_class, int use_range) override;
  int canPathWithObstructions(int32_t target_id, float range, float* out_length) override;
  int canPathWithAdditionalPassability(const KVO_Object_Vector& to, float range, int32_t target_id, float* out_length,
                                       int use_range, const std::array<int32_t, 5>& terrains,
                                       KVO_Path* path) override;
  int firstTileAlongLine(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y, int32_t& out_x, int32_t& out_y,
                         int32_t terrain_a, int32_t terrain_b, int placeable) override;
  KVO_Object_Vector* get_waypoint(int32_t n) override;
  int add_waypoint(float x, float y, float z) override;
  void clear_waypoints() override { waypoints.clear(); }
  void free_waypoints() override;
  int32_t get_waypoint_count() override { return int32_t(waypoints.size()); }
  KVO_Path* get_path() override;
  float path_distance_to_point(float x, float y, float z) override;
  float path_distance_to_goal() override;
  int32_t get_check_value() override;
  void load(KVO_Byte_Reader& in, KVO_Game_World* world) override;
  int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) override;
  KVO_Object_Vector get_position() override { return position; }
  KVO_Move_Order* get_move_order() override { return move_order; }
  int set_path_order(KVO_Path* path, int32_t target_id, float range, int32_t kind) override;
  int set_group_order(KVO_Path* path, int32_t target_id, float range, int32_t kind) override;
  void clear_path() override;
  void set_orientation(const KVO_Object_Vector& forward, const KVO_Object_Vector& up) override;
  KVO_Object_Vector get_velocity() override;
  void set_velocity(const KVO_Object_Vector& v) override;
  KVO_Object_Vector get_acceleration() override;
  void set_acceleration(const KVO_Object_Vector& a) override;
  float get_forward_speed() override;
  void set_forward_speed(float v) override;
  float get_forward_acceleration() override;
  void set_forward_acceleration(float a) override;
  void move_forward(float distance) override;
  // False when the tile under the point is water that the prototype's terrain restriction
  // keeps it out of.
  bool may_stand_on(float x, float y);
  void set_position_vector(const KVO_Object_Vector& v) override;
  void rotate(float a) override;
  int has_velocity() override;
  void reset_movement() override;
  float integrate_speed(float speed, float acceleration, float dt) override;
  uint32_t get_last_move_time() override { return last_move_time; }
  void set_move_delay(float seconds) override;
  int32_t get_id() override { return id; }
  // 0 still moving or waiting, 1 failed, 2 done.
  int update_movement() override;
  float get_max_speed_on(int32_t terrain) override;
  void heading_to(const KVO_Object_Vector& from, const KVO_Object_Vector& to, KVO_Object_Vector& out) override;
  float turn_step(const KVO_Object_Vector& forward, const KVO_Object_Vector& wanted, float dt, int& limited) override;
  int reach_test(const KVO_Object_Vector& waypoint, const KVO_Object_Vector& from, const KVO_Object_Vector& to) override;
  float get_turn_radius() override;
  void set_acceleration_towards(const KVO_Object_Vector& point, int limited) override;
  KVO_Object_Vector predict_position(const KVO_Object_Vector& direction, float dt) override;
  int is_on_patrol_path() override;
  KVO_Object_Vector get_forward() override { return forward; }
  int show_second_moving_graphic() override;
  int show_moving_graphic() override;
  int show_standing_graphic() override;

  // ---- added operations ----
  virtual void stop_motion() { speed = 0; }
  virtual float angle_to_object(KVO_Static_Object* o);
  virtual float angle_to_point(float px, float py);
  virtual bool turn_towards(KVO_Static_Object* o);
  virtual bool turn_towards_point(float px, float py);
  virtual void update_facet();
  virtual bool canLinePath(float x0, float y0, float x1, float y1, float range);
  virtual bool canLinePath(float x0, float y0, float x1, float y1, float range, int32_t& out_x, int32_t& out_y);
  virtual bool setup_move_order(KVO_Static_Object* target, float x, float y, float z, float range, int patrol,
                                int back_and_forth, int32_t start_index);

  // ---- used by other classes ----
  void refresh_obstruction_entry();
  void set_launch_velocity(float vx, float vy, float vz) { launch_velocity = {vx, vz, vy}; }
  bool is_tile_usable(int32_t tx, int32_t ty);
  bool find_tile_beside_area(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t& out_x, int32_t& out_y);
  bool move_out_of_area(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // The unit as the path searches read it (place, owner, prototype's movement data).
  int32_t tree_reach(float x, float y, float reach) override;
  void fill_path_unit(KVO_Path_Unit& out);
  // The obstruction index of the unit's movement layer (the air one for flying prototypes).
  KVO_Obstruction_Index* movement_index();
  // Number of facets of the current sprite, at least 8; 0 without a sprite or facets.
  int32_t facet_total() const;
  Velocity* get_velocity_record() { return velocity_record.get(); }
  int32_t get_consecutive_sub() const { return consecutive_sub; }

  // ---- fields, in the order of the design ----
  float trail_distance = 0;
  KVO_Object_Vector launch_velocity{};
  float angle = 0;               // radians, 0 .. 2 pi
  float last_turn_time = 0;      // seconds of world time
  uint8_t on_ground = 0;
  int32_t reserved_int[2]{0, 0};  // kept and saved for the derived classes
  int32_t reserved_id[2]{-1, -1};
  uint8_t command_flag = 0;
  uint8_t search_wait_count = 0;  // world updates spent waiting for a search slot
  std::vector<KVO_Object_Vector> waypoints;
  KVO_Object_Vector position{};   // (x, altitude, y), the movement's copy
  KVO_Object_Vector forward{1, 0, 0};
  KVO_Object_Vector side{0, 0, -1};
  KVO_Move_Order* move_order = nullptr;   // owned: current -> parent -> ... -> root
  KVO_Move_Order* group_order = nullptr;  // owned
  std::unique_ptr<Velocity> velocity_record;
  uint32_t last_move_time = 0;   // world time (ms)
  int32_t pending_position_flag = 0;
  KVO_Object_Vector pending_position{};
  int32_t consecutive_sub = 0;

 protected:
  KVO_Moving_Object() = default;
  void clear_moving_fields();
  void release_orders();

 private:
  // The pieces of the movement update; a true answer of a pass step starts a new pass.
  float distance_to_target(KVO_Static_Object** out_target);
  bool advance_waypoint(KVO_Path* path, KVO_Static_Object* target, float target_distance);
  int plan(KVO_Path* path, float target_distance, float final_distance, int& searches, bool& new_pass);
  int move_along(KVO_Path* path, KVO_Static_Object* target, float dt, bool& new_pass);
  bool check_target_reached(KVO_Static_Object* target);
  void steer(const KVO_Object_Vector& direction, float dt, const KVO_Object_Vector& point);
  void slide_against_obstructions(KVO_Object_Vector& new_position, int32_t hit_count);
  void fill_ignore_list(KVO_Static_Object* target);
  // The decals of the terrains the unit leaves, enters and walks on, after a move from the
  // old tile and point.
  void lay_terrain_decals(const KVO_Tile* old_tile, float ox, float oy, float oz, uint8_t was_on_ground);
};
