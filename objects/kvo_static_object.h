// The root of every object of the world: identity, prototype, owner, position, hit points,
// shield, state, sprites, contents and container, its saved record, and the one table of
// virtual operations that every object class answers (the root gives each a harmless
// default, so any object can be asked anything).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "media/kvo_sprite_world.h"

class KVO_Master_Static_Object;
class KVO_Player;
class KVO_Game_World;
class KVO_Sprite;
class KVO_Object_Sprite_List;
class KVO_Object_Pointer_List;
class KVO_Draw_Area;
class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Path;
class KVO_Move_Order;
class UnitAIModule;
struct KVO_Tile;
struct KVO_Obstruction_Entry;
struct KVO_Task;

// Positions handed out by objects: (x, altitude, y).
struct KVO_Object_Vector {
  float x = 0, z = 0, y = 0;
};

// One attack entry: kind and amount.
struct KVO_Attack_Entry {
  int16_t kind = 0;
  int16_t amount = 0;
};

inline constexpr float OBJECT_FAR = 3.4028235e38f;

class KVO_Static_Object : public KVO_Sprite_Owner {
 public:
  enum : uint8_t {
    STATE_BUILDING = 0, STATE_NONE = 1, STATE_ALIVE = 2, STATE_DYING = 3, STATE_DYING_ANIMATION = 4,
    STATE_REMAINS = 5, STATE_DECAYING = 6, STATE_DEAD = 7, STATE_GONE = 8
  };

  // A new object; with the flag it is set up (placed, counted, listed).
  KVO_Static_Object(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z, int flag);
  // A loaded object; with the flag its record is read.
  KVO_Static_Object(KVO_Byte_Reader& in, KVO_Game_World* world, int flag);
  // An empty object (tests of the world and the prototypes).
  KVO_Static_Object();
  KVO_Static_Object(const KVO_Static_Object&) = delete;
  KVO_Static_Object& operator=(const KVO_Static_Object&) = delete;

  // ---- the operation table, in its slot order ----
  ~KVO_Static_Object() override;
  int32_t get_player_color() override;
  virtual bool is_drop_site_master();
  virtual bool is_military_class();
  virtual bool is_worker_class();
  virtual bool in_master_list_1();
  virtual bool in_master_list_2();
  virtual bool in_master_list_3();
  virtual bool in_master_list_4();
  virtual bool in_master_list_5();
  virtual bool in_class_list_3();
  virtual bool can_charge_shield();
  virtual void charge_shield();
  virtual void decay_shield();
  virtual bool is_concealed_from(int32_t player);
  virtual bool has_class_ability();
  virtual bool is_shown_to(int32_t player);
  virtual bool is_covered(int with_allies);
  virtual bool in_master_list_6();
  virtual bool is_marked_kind_a();
  virtual bool is_marked_kind_b();
  virtual bool is_damaged();
  virtual bool is_dying_or_dead() { return state > 2; }
  virtual bool is_damaged_ally_kind_b(int32_t player);
  virtual bool is_damaged_ally_other_kind(int32_t player);
  virtual void reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z);
  virtual void remove_from_world();
  virtual void draw(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t view_flags);
  virtual void draw_lower_layers(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t excluded_layer);
  virtual void draw_top_layer(KVO_Draw_Area* area, int32_t sx, int32_t sy);
  virtual void draw_frame_front(KVO_Draw_Area* area, int32_t sx, int32_t sy);
  virtual void draw_frame_back(KVO_Draw_Area* area, int32_t sx, int32_t sy);
  virtual void draw_frame_simple(KVO_Draw_Area* area, int32_t sx, int32_t sy);
  // One step; 0 to stay, 1 to be removed, 2 to be parked for reuse.
  virtual int update();
  virtual void update_damage_sprites();
  virtual void rebuild_after_load();
  virtual void save(KVO_Byte_Writer& out);
  virtual void remove_from_map();
  virtual float set_position(float x, float y, float z);
  virtual float set_altitude(float z);
  virtual void set_sprite(KVO_Sprite* s);
  virtual void add_attached_sprite(KVO_Sprite* s, uint8_t order);
  virtual void remove_attached_sprite(KVO_Sprite* s);
  virtual void change_owner(KVO_Player* new_owner);
  virtual void set_attribute(float value, uint8_t code);
  virtual void add_attribute(float value, uint8_t code);
  virtual void multiply_attribute(float value, uint8_t code);
  virtual void change_master(KVO_Master_Static_Object* m);
  virtual void replace_master(KVO_Master_Static_Object* m);
  virtual void set_state(uint8_t s);
  virtual void ghost_on_death();
  virtual void ghost_watch_on_death();
  virtual void kill();
  virtual void clear_hit_points();
  virtual void take_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier, KVO_Static_Object* attacker);
  virtual float calculate_damage(int32_t count, const KVO_Attack_Entry* attacks, float multiplier,
                                 KVO_Static_Object* attacker);
  virtual void rotate_facet(int32_t n);
  virtual bool is_reloaded() { return false; }
  virtual void set_resource(int16_t type, float amount);
  virtual void change_resource(float amount, int add, int cap);
  virtual int command_heal(KVO_Static_Object*, int) { return 0; }
  virtual bool add_hit_points(float amount);
  virtual int can_repair_fully() { return 0; }
  virtual void on_diplomacy_changed(int32_t, int) {}
  virtual void act_on_target(KVO_Static_Object*, float, float, float) {}
  virtual int32_t find_task_for_target(KVO_Static_Object*, float, float, float, float& out_value) {
    return out_value = 0, -1;
  }
  virtual bool move_to(KVO_Static_Object*, float, float, float) { return false; }
  virtual void queue_act_on_target(KVO_Static_Object*, float, float, float, int32_t) {}
  virtual void stop_actions() {}
  virtual void spare_hook(int32_t) {}
  virtual void play_select_sound() {}
  virtual void play_move_sound() {}
  virtual void set_angle(float) {}
  virtual KVO_Static_Object* create_dead_object();
  virtual KVO_Master_Static_Object* get_master_for_target(KVO_Static_Object*, float, float, float) { return master; }
  virtual void increment_hold_count();
  virtual void decrement_hold_count();
  virtual bool is_moving() { return false; }
  virtual KVO_Static_Object* get_action_target() { return nullptr; }
  virtual bool has_room_for(KVO_Static_Object* other);
  virtual int enter_object(KVO_Static_Object* into, int forced);
  virtual void leave_container();
  virtual void add_contained(KVO_Static_Object* other);
  virtual void remove_contained(KVO_Static_Object* other);
  virtual void reveal_sight(KVO_Player* p, int footprint, int32_t radius, int32_t shape_variant);
  virtual void hide_sight(KVO_Player* p, int footprint, int32_t radius, int32_t shape_variant);
  virtual const void* get_sight_shape();
  virtual int32_t get_visibility_for(KVO_Player* p);
  virtual int32_t spare_query(int32_t) { return 0; }
  virtual uint8_t get_ai_mark() { return ai_mark; }
  virtual void set_ai_mark(uint8_t m) { ai_mark = m; }
  virtual float get_damage_factor(KVO_Static_Object*) { return 1.0f; }
  virtual float get_speed() { return 0; }
  virtual float get_angle() { return 0; }
  virtual float get_max_speed() { return 0; }
  virtual float get_attack_reload_time() { return 0; }
  virtual float calculate_damage_to(KVO_Static_Object*) { return 0; }
  virtual float get_max_range() { return 0; }
  virtual float get_min_range() { return 0; }
  virtual int is_area_clear(float, float, float, float) { return 0; }
  virtual int can_be_placed_at(float, float) { return 0; }
  virtual int32_t get_action_target_id() { return -1; }
  virtual int32_t get_action_target2_id() { return -1; }
  virtual float get_action_target_x() { return -1.0f; }
  virtual float get_action_target_y() { return -1.0f; }
  virtual float get_action_target_z() { return -1.0f; }
  virtual void set_command_flag(int) {}
  virtual bool get_command_flag() { return false; }
  virtual uint8_t get_action_state() { return 0; }
  virtual bool is_listed_gather_target(int32_t) { return false; }
  virtual bool keeps_resource_when_killed_by(int32_t) { return true; }
  virtual bool seeks_drop_site() { return true; }
  virtual float get_search_radius();
  virtual bool is_idle() { return false; }
  virtual void log(const char* format, ...);
  virtual void log_event(const char*, ...) {}
  virtual void notify(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
  // The player's commands: true when the unit now does what was asked (force: a current
  // action of the same kind on the same target is made anew).
  virtual int command_attack_position(float, float, float, int) { return 0; }
  virtual int command_attack(int32_t, int) { return 0; }
  virtual int command_move(float, float, float, float, int, int) { return 0; }
  virtual int command_move_to_object(int32_t, float, int) { return 0; }
  virtual int command_approach_object(int32_t, int) { return 0; }
  virtual int command_spare() { return 0; }
  virtual int command_hunt(int32_t, int) { return 0; }
  virtual int command_gather(int32_t, int) { return 0; }
  virtual int command_convert(int32_t, int) { return 0; }
  virtual int command_repair(int32_t, int) { return 0; }
  virtual int command_build(int32_t, int) { return 0; }
  virtual int command_trade(int32_t, int) { return 0; }
  virtual int command_explore(float, float, int) { return 0; }
  virtual int command_enter(int32_t, int) { return 0; }
  virtual int command_unload(float, float, float) { return 0; }
  virtual int command_unload_at(float, float, float) { return 0; }
  virtual int stop() { return 0; }
  virtual int reset_sprite() { return 0; }
  virtual int canPath(int32_t, float, float*, int32_t, int32_t, int) { return 0; }
  virtual int canPath(const KVO_Object_Vector&, float, int32_t, float*, int32_t, int32_t, int) { return 0; }
  virtual int canPathWithObstructions(int32_t, float, float*) { return 0; }
  // The passability tree's answer for a walk from here to (x, y) within reach; -1 when the
  // object has no tree to ask (it does not walk).
  virtual int32_t tree_reach(float, float, float) { return -1; }
  virtual int find_tile_path_to_object(KVO_Static_Object*, float) { return 0; }
  // A path test in which up to five more terrains count as passable, for this one search.
  virtual int canPathWithAdditionalPassability(const KVO_Object_Vector&, float, int32_t, const int32_t*, int32_t) {
    return 0;
  }
  virtual int find_terrain_along_path(int32_t) { return 0; }
  virtual int spare_path_query_a() { return 0; }
  virtual int spare_path_query_b() { return 0; }
  // The first tile along the line between two tiles whose terrain is a or b (and where this
  // object could stand, when asked); 0 when there is none.
  virtual int firstTileAlongLine(int32_t, int32_t, int32_t, int32_t, int32_t&, int32_t&, int32_t, int32_t, int) {
    return 0;
  }
  virtual bool has_actions() { return false; }
  virtual int32_t get_action_type() { return -1; }
  virtual KVO_Object_Vector* get_waypoint(int32_t) { return nullptr; }
  virtual int add_waypoint(float, float, float) { return 0; }
  virtual void clear_waypoints() {}
  virtual void free_waypoints() {}
  virtual int32_t get_waypoint_count() { return 0; }
  virtual KVO_Path* get_path() { return nullptr; }
  virtual float path_distance_to_point(float, float, float) { return OBJECT_FAR; }
  virtual float path_distance_to_goal() { return OBJECT_FAR; }
  virtual KVO_Path* make_tile_path_to_point(float, float, float) { return nullptr; }
  virtual int32_t get_action_signature() { return 0; }
  virtual int32_t get_check_value() { return 0; }
  virtual void spare_setter(int32_t) {}
  virtual int32_t get_contained_count();
  virtual int increment_freeze() { return 0; }
  virtual int decrement_freeze() { return 0; }
  virtual int get_freeze_count() { return 0; }
  virtual float get_distance_to_footprint(float, float, float, float) { return 0; }
  virtual void load(KVO_Byte_Reader& in, KVO_Game_World* world);
  virtual int setup(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z);
  virtual KVO_Object_Pointer_List* make_contents_list();
  virtual KVO_Object_Sprite_List* make_attached_sprites();
  virtual KVO_Object_Vector get_position() { return {x, z, y}; }
  virtual KVO_Move_Order* get_move_order() { return nullptr; }
  virtual int32_t get_top_action_type() { return -1; }
  virtual int has_action_of_type(int32_t) { return 0; }
  virtual int has_sub_action_of_type(int32_t) { return 0; }
  virtual int spare_query_b() { return 0; }
  virtual int set_path_order(KVO_Path*, int32_t, float, int32_t) { return 0; }
  virtual int set_group_order(KVO_Path*, int32_t, float, int32_t) { return 0; }
  virtual void clear_path() {}
  virtual void set_orientation(const KVO_Object_Vector& forward, const KVO_Object_Vector& up);
  virtual KVO_Object_Vector get_velocity() { return {}; }
  virtual void set_velocity(const KVO_Object_Vector&) {}
  virtual KVO_Object_Vector get_acceleration() { return {}; }
  virtual void set_acceleration(const KVO_Object_Vector&) {}
  virtual float get_forward_speed() { return 0; }
  virtual void set_forward_speed(float) {}
  virtual float get_forward_acceleration() { return 0; }
  virtual void set_forward_acceleration(float) {}
  virtual void move_forward(float) {}
  virtual void set_position_vector(const KVO_Object_Vector&) {}
  virtual void rotate(float) {}
  virtual int has_velocity() { return 0; }
  virtual void reset_movement() {}
  virtual float integrate_speed(float, float, float) { return 0; }
  virtual uint32_t get_last_move_time() { return 0; }
  virtual void set_move_delay(float) {}
  virtual int32_t get_id() { return 2147483647; }
  virtual int update_movement() { return -1; }
  virtual float get_max_speed_on(int32_t) { return 0; }
  virtual void heading_to(const KVO_Object_Vector&, const KVO_Object_Vector&, KVO_Object_Vector& out) { out = {}; }
  virtual float turn_step(const KVO_Object_Vector&, const KVO_Object_Vector&, float, int& limited) {
    return limited = 0, 0.0f;
  }
  virtual int reach_test(const KVO_Object_Vector&, const KVO_Object_Vector&, const KVO_Object_Vector&) { return -1; }
  virtual float get_turn_radius() { return 0; }
  virtual void set_acceleration_towards(const KVO_Object_Vector&, int) {}
  virtual KVO_Object_Vector predict_position(const KVO_Object_Vector&, float) { return {}; }
  virtual int is_on_patrol_path() { return 0; }
  virtual KVO_Object_Vector get_forward() { return {}; }
  virtual int show_second_moving_graphic() { return 0; }
  virtual int show_moving_graphic() { return 0; }
  virtual int show_standing_graphic() { return 0; }
  virtual int32_t get_gate_lock() { return 0; }
  virtual void set_gate_lock(int32_t) {}
  virtual int32_t is_passable_for(int32_t) { return 0; }
  virtual int32_t get_part_id(int32_t) { return -1; }
  virtual int32_t next_group_number(int32_t) { return 0; }
  virtual uint32_t get_group_bits() { return 0; }
  virtual void set_group_bits(uint32_t) {}
  virtual int32_t get_group_count() { return 0; }

  // ---- what the sprites ask of their owner ----
  bool get_sound_pan_volume(int32_t& pan, int32_t& volume) override;
  // A sound of game logic: one number is drawn and given back, so the shared sequence does
  // not depend on what this machine hears. Every machine calls it alike; `audible` says
  // whether this one plays the sound.
  void play_logic_sound(class KVO_Sound* sound, int32_t pan, int32_t volume, bool audible);
  void invalidate_map_area() override;
  int32_t get_terrain() override;
  int32_t get_master_class() override;
  int32_t get_player_number() override;

  // ---- operations outside the table ----
  // A hold by an action of another object (the holder), and its release: the object counts
  // the holds; a combat object also tells its unit AI who let go.
  virtual void increment_hold_count_by(KVO_Static_Object* holder, int32_t action_type) {
    (void)holder, (void)action_type;
    increment_hold_count();
  }
  virtual void decrement_hold_count_by(KVO_Static_Object* holder) {
    (void)holder;
    decrement_hold_count();
  }
  int32_t renew_id();
  void add_storage_to_owner();
  void remove_living_storage_from_owner();
  KVO_Static_Object* get_object_by_id(int32_t id);
  KVO_Sprite* get_sprite_by_index(int16_t index);
  int get_sprite_box(int16_t& left, int16_t& top, int16_t& right, int16_t& bottom);
  int32_t get_sprite_frame();
  // The frame of `sprite` drawn when the object has no attached sprites.
  int32_t drawn_frame() const;
  void set_sprite_frame(int32_t frame);
  void set_position_fields(float nx, float ny, float nz) {
    x = nx;
    y = ny;
    z = nz;
  }
  float distance_to_object(const KVO_Static_Object* other) const;
  float distance_to_point(float px, float py) const;
  bool is_dead_except_decaying() const { return state > 2 && state != 6; }
  // Whether the owner's resting list holds the object: a rest still pending keeps it in the
  // active list, whatever asleep says.
  int in_resting_list() const { return asleep && !asleep_pending; }
  UnitAIModule* get_unit_ai() { return unit_ai; }
  // Zone of tile (x, y) for the object's passability; 0 without zone maps.
  virtual int32_t get_zone(float tx, float ty);
  int32_t get_current_zone() { return get_zone(x, y); }
  bool is_in_formation();
  void add_command_group_id(int32_t id);
  void clear_command_group_ids() { command_group_count = 0; }
  void set_asleep(uint8_t flag);
  void set_facet(uint8_t f);
  bool matches_obstruction_kind(int32_t kind);
  static uint32_t group_number_to_mask(int32_t n) { return n >= 0 && n <= 9 ? 1u << n : 0; }
  KVO_Game_World* world() const;
  // What the task rules ask of objects; later object classes answer from their state.
  virtual bool can_be_repaired_by(int32_t) { return false; }
  virtual bool can_be_healed_by(int32_t) { return false; }
  virtual bool is_special_prototype() const { return false; }
  virtual bool unit_ai_accepts(KVO_Static_Object*) { return true; }
  virtual void get_action_progress(int32_t& work_type, float& progress) {
    work_type = -1;
    progress = 0;
  }

  // ---- what the players ask of objects until the unit and building classes arrive ----
  // (selection, orders, garrisons and work; those classes give these their real bodies)
  virtual void diplomacy_changed(int32_t p, uint8_t stance) { on_diplomacy_changed(p, stance); }
  virtual void clear_command_groups() { clear_command_group_ids(); }
  virtual void order_acknowledge(KVO_Static_Object*) {}
  virtual void move_acknowledge() {}
  virtual void command_acknowledge() {}
  virtual bool has_unit_ai() const { return false; }
  virtual void unit_ai_order(int32_t, const float*) {}
  virtual void remove_garrison_attack() {}
  virtual void add_garrison_attack() {}
  virtual void remember_work() {}
  virtual void resume_work() {}
  // True when the building is finished (or was not under construction).
  virtual bool add_construction_progress(float) { return true; }
  virtual void do_task(KVO_Static_Object*, float, float, int) {}
  // 1 when the unit was put outside (sent on to x, y when given), 0 when it stays inside.
  virtual int place_object_outside(KVO_Static_Object*, float = -1.0f, float = -1.0f) { return 0; }
  bool is_formation_member() const { return formation_id >= 0; }
  // What drawing reads comes first, right after the table pointer, so that it lies within
  // the object's first 80 bytes: the map view draws every object on and around the screen
  // each frame and fetches those bytes of each ahead.
  int32_t id = -1;              // negative for prototypes that recycle their objects
  int32_t colour = 0;           // 1..6, the owner's colour at creation
  KVO_Master_Static_Object* master = nullptr;   // null once parked
  KVO_Player* owner = nullptr;
  KVO_Sprite* sprite = nullptr;
  KVO_Object_Sprite_List* attached_sprites = nullptr;   // owned
  KVO_Tile* tile = nullptr;     // null while off the map
  int16_t draw_x = 0, draw_y = 0, ground_x = 0, ground_y = 0;   // pixels from the tile's origin
  uint8_t facet = 0;
  uint8_t marks = 0;            // bit 0 selected; bits 1-3 the view's timed marks
  uint8_t state = STATE_ALIVE;
  // Selection byte (bit 0 selected, bit 3 a second selection state) and selection groups.
  uint8_t selected = 0;
  uint16_t group_word = 0;
  uint8_t garrison_flag = 0;
  int32_t gate_lock = 0;
  uint32_t switch_time = 0;
  // A ghost's source object (the ghost class keeps its own), and the garrisoned objects as
  // the players' orders read them.
  KVO_Static_Object* source = nullptr;
  std::vector<KVO_Static_Object*> contained;

  // ---- fields, in the order of the design but for those drawing reads, kept together ----
  float shield_clock = 0;       // seconds toward the next shield step
  float shield_flash = 0;       // seconds left of the shield-hit flash
  KVO_Sprite* previous_sprite = nullptr;
  KVO_Static_Object* container = nullptr;
  KVO_Object_Pointer_List* contents = nullptr;          // owned (the list, not the objects)
  float hit_points = 0;
  float shield = 0;
  uint8_t damage_percent = 0;
  float x = 0, y = 0, z = 0;    // tiles; z the altitude
  float resource_amount = 0;
  uint8_t asleep = 0;
  uint8_t ghost = 0;
  uint8_t asleep_pending = 0;
  // Lifted off the map by hand (the map view carries it in state 7): the list's step passes
  // it over, so that it is neither stepped nor taken for a dead object and removed.
  uint8_t held_by_hand = 0;
  // The state it had when it was lifted: a game saved while it is carried keeps it as it was
  // before, where it stood, rather than as the dead object state 7 would make it.
  uint8_t held_state = STATE_ALIVE;
  int16_t resource_type = -1;
  uint8_t type_code = 10;
  uint8_t hold_count = 0;       // 0..250
  KVO_Obstruction_Entry* main_entry = nullptr;       // owned and set by the obstruction index
  KVO_Obstruction_Entry* extra_entries = nullptr;
  int32_t list_slot = 0;
  std::unique_ptr<int32_t[]> command_group_ids;
  int32_t command_group_count = 0;
  int32_t command_group_capacity = 0;
  // The frame byte, saved with the object: the picture of a cliff piece; buildings count
  // down their seconds under attack in it.
  uint8_t reserved = 0;
  UnitAIModule* unit_ai = nullptr;   // owned; made by the game's combat objects
  int32_t zone_map_index = -1;
  uint8_t ai_mark = 0;
  int32_t formation_id = -1;
  uint8_t obstruction_handed_over = 0;

  // Fields of later object classes that the world's rules read already (a building part's
  // host, a building's occupied and open flags, a mover's current speed).
  KVO_Static_Object* host = nullptr;
  uint8_t occupied = 0;
  uint8_t open_flag = 0;
  float current_speed = 0;

 protected:
  void clear_fields();
  // The drawing, with the id the picking buffer records for it.
  void draw_as(KVO_Draw_Area* area, int32_t sx, int32_t sy, int32_t picking_id);
  // The end of a hit: no hit points below 1 (the object wakes to die), and the damage sound.
  void finish_hit();
  void random_start_facet();
  void leave_watch_list();
  void apply_damage_sprite(int32_t index, bool undo, bool new_is_replacement);
  // Removal from everything the object is entered in (shared by parking and destruction).
  void leave_everything(bool destroying);
  int64_t loaded_container_id = 0;   // container id + 1 between load and rebuild
};

// How prototypes make objects: one hook that makes an object of the given type code from the
// prototype. It starts with the object classes' own factory; tests may replace it.
using KVO_Object_Factory = std::function<KVO_Static_Object*(int type_code, KVO_Master_Static_Object* master,
                                                            KVO_Player* player, float x, float y, float z)>;
KVO_Object_Factory& kvo_object_factory();
// The object classes' factory: a new object of the class of the type code, set up.
KVO_Static_Object* kvo_make_object(int type_code, KVO_Master_Static_Object* master, KVO_Player* player, float x,
                                   float y, float z);
// Where a point inside a tile of the slope shape lies above the tile's corner: its height u
// (in height units) and the whole-row shift v of its picture.
void kvo_ground_offset(int shape, float fx, float fy, float& u, int& v);
