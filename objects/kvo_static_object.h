// The game object as the world, the map and the prototypes see it, until the object classes
// arrive: the fields they read (id, prototype, owner, position, state) and the few virtual
// operations they call. The object classes derive from it and fill the operations in.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class KVO_Master_Static_Object;
class KVO_Player;
struct KVO_Obstruction_Entry;

class KVO_Static_Object {
 public:
  KVO_Static_Object() = default;
  virtual ~KVO_Static_Object() = default;
  KVO_Static_Object(const KVO_Static_Object&) = delete;
  KVO_Static_Object& operator=(const KVO_Static_Object&) = delete;

  // A pooled object set up again for a new life.
  virtual void reinitialize(KVO_Master_Static_Object* m, KVO_Player* p, float x, float y, float z) {
    master = m;
    owner = p;
    world_x = x;
    world_y = y;
    world_z = z;
    object_state = 2;
  }
  // Pathing zone of tile (x, y) for the object's movement class; 0 without zone maps.
  virtual int32_t get_zone(float, float) { return 0; }
  virtual bool is_shown_to(int32_t) { return true; }
  // Nonzero when the object lets the player's units through it (an allied open gate).
  virtual int32_t is_passable_for(int32_t) { return 0; }
  // What the task rules ask of objects; the object classes answer from their state.
  virtual bool can_be_repaired_by(int32_t) { return false; }
  virtual bool can_be_healed_by(int32_t) { return false; }
  virtual bool is_special_prototype() const { return false; }
  // Whether the unit's AI takes the object as a target (no unit AI: it does).
  virtual bool unit_ai_accepts(KVO_Static_Object*) { return true; }
  // The object's current work: its action type and the third progress value.
  virtual void get_action_progress(int32_t& work_type, float& progress) {
    work_type = -1;
    progress = 0;
  }

  // What the players ask of objects (selection, orders, effects, garrisons); the object
  // classes give these their real bodies.
  // One step of the object; true when it is done and leaves the world.
  virtual bool update() { return false; }
  virtual void set_attribute(uint8_t, float) {}
  virtual void add_attribute(uint8_t, float) {}
  virtual void multiply_attribute(uint8_t, float) {}
  virtual void replace_master(KVO_Master_Static_Object* m) { master = m; }
  virtual void change_master(KVO_Master_Static_Object* m) { master = m; }
  virtual void kill() {
    selected = 0;
    hit_points = 0;
    object_state = 7;
  }
  virtual void clear_hit_points() {
    selected = 0;
    hit_points = 0;
  }
  virtual void set_angle(float a) { angle = a; }
  virtual void add_waypoint(float, float, float) {}
  virtual void diplomacy_changed(int32_t, uint8_t) {}
  virtual void stop_actions() {}
  virtual void clear_path() {}
  virtual void clear_command_groups() {}
  // The acknowledgements of an order: against a target (the prototype's task for it), a
  // move, any other command.
  virtual void order_acknowledge(KVO_Static_Object*) {}
  virtual void move_acknowledge() {}
  virtual void command_acknowledge() {}
  // The unit AI: whether the object has one, and an order given to it (the order value and
  // ten further values).
  virtual bool has_unit_ai() const { return false; }
  virtual void unit_ai_order(int32_t, const float*) {}
  virtual int32_t get_contained_count() const { return int32_t(contained.size()); }
  virtual void get_sound_pan_volume(int32_t& pan, int32_t& volume) {
    pan = 0;
    volume = 0;
  }
  virtual bool is_on_allied_tile(int) { return true; }
  virtual void remove_garrison_attack() {}
  virtual void add_garrison_attack() {}
  virtual void remember_work() {}
  virtual void resume_work() {}
  virtual void add_construction_progress(float) {}
  // Goes to work on the target (garrisoning: enters it).
  virtual void do_task(KVO_Static_Object*, float, float, int) {}
  // Puts a held object outside at its remembered spot; false when no spot is found.
  virtual bool place_object_outside(KVO_Static_Object*) { return false; }
  virtual void change_owner(KVO_Player* p) { owner = p; }
  bool is_formation_member() const { return formation_id >= 0; }

  int32_t id = -1;
  uint8_t type_code = 10;
  KVO_Master_Static_Object* master = nullptr;
  KVO_Player* owner = nullptr;
  float world_x = 0, world_y = 0, world_z = 0;
  // 0 being built, 2 alive, 3 dying, 7 and above dead or gone.
  uint8_t object_state = 2;
  float hit_points = 0;
  // Carried resource (type -1: none) and the object holding this one (null: outside).
  int16_t resource_type = -1;
  float resource_amount = 0;
  KVO_Static_Object* inside = nullptr;
  KVO_Static_Object* host = nullptr;   // a building part's linked host object
  uint8_t occupied = 0;
  int32_t formation_id = -1;
  uint8_t open_flag = 0;      // a building's open flag (gates)
  uint8_t frame = 0;          // the frame byte (a cliff piece's picture)
  // Selection byte (bit 0 selected, bit 3 a second selection state) and selection groups
  // (bit n: group n).
  uint8_t selected = 0;
  uint16_t group_word = 0;
  // Which list of its owner the object is in: the sleeping or the doppleganger list, else the main.
  uint8_t sleeping = 0;
  uint8_t doppleganger = 0;
  float angle = 0;
  uint8_t facet = 0;
  uint8_t garrison_flag = 0;
  int32_t gate_lock = 0;
  uint32_t switch_time = 0;
  // A ghost's source object; the objects held inside this one.
  KVO_Static_Object* source = nullptr;
  std::vector<KVO_Static_Object*> contained;
  float current_speed = 0;
  // The obstruction index's entries for the object; set only by the index.
  KVO_Obstruction_Entry* main_entry = nullptr;
  KVO_Obstruction_Entry* extra_entries = nullptr;
};

// How prototypes make objects until the object classes exist: one hook, filled by the
// object classes (and by tests), that makes an object of the given type code from the
// prototype. Empty: make_object gives none.
using KVO_Object_Factory = std::function<KVO_Static_Object*(int type_code, KVO_Master_Static_Object* master,
                                                            KVO_Player* player, float x, float y, float z)>;
KVO_Object_Factory& kvo_object_factory();
