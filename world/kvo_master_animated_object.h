// The engine's prototype tree below the root: animated (20), fog-of-war ghost (25), moving
// (30), acting (40), combat (50) and missile (60) prototypes. Each appends its own part to
// its base's records and answers more attribute codes.
#pragma once

#include <utility>
#include <vector>

#include "world/kvo_master_static_object.h"

// Declares six prototype classes in one line of inheritance, where each stands on the layer before
// it. All but the ghost keep their added fields in a plain struct that they also inherit, so one
// assignment of that struct copies a layer without touching the others. Sprites, sounds and task
// lists are held as raw pointers, and no class here deletes them. Callers work through the root's
// virtual methods, which the classes override to add their part. The template at the end finds the
// base prototype for a compact record.
struct KVO_Task;

struct Animated_Master_Fields {
  // Set through attribute code 5 and kept in both the full and the compact record.
  float speed = 0;
};

class KVO_Master_Animated_Object : public KVO_Master_Static_Object, public Animated_Master_Fields {
 public:
  KVO_Master_Animated_Object() { type_code = 20; }
  KVO_Master_Animated_Object(const KVO_Master_Animated_Object& s);
  KVO_Master_Animated_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  KVO_Master_Animated_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  KVO_Master_Animated_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b);
  void copy_from(KVO_Master_Static_Object& other) override;
  void set_attribute(float value, uint8_t code) override;
  void add_attribute(float value, uint8_t code) override;
  void multiply_attribute(float value, uint8_t code) override;
  void write_compact(KVO_Byte_Writer& out) const override;
  void write(KVO_Byte_Writer& out) const override;
  KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z) override;
  // Returns a new object of the same class through the copy constructor, and the caller takes over
  // the raw pointer. Each class overrides this, or its clones would lose the fields it adds.
  KVO_Master_Static_Object* clone() const override { return new KVO_Master_Animated_Object(*this); }
  // Fixed by the class, unlike type_code, which is a data member that the constructors assign.
  uint8_t class_type_code() const override { return 20; }

 protected:
  bool animated_op(int op, float value, uint8_t code);
};

class KVO_Master_Doppleganger_Object : public KVO_Master_Animated_Object {
 public:
  KVO_Master_Doppleganger_Object() { type_code = 25; }
  KVO_Master_Doppleganger_Object(const KVO_Master_Doppleganger_Object& s);
  KVO_Master_Doppleganger_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  KVO_Master_Doppleganger_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  KVO_Master_Doppleganger_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b);
  KVO_Master_Static_Object* clone() const override { return new KVO_Master_Doppleganger_Object(*this); }
  uint8_t class_type_code() const override { return 25; }
  // A ghost of the source object: pooled when the prototype recycles, else a new one.
  KVO_Static_Object* make_ghost(KVO_Player* player, float x, float y, float z, KVO_Static_Object* source);
};

struct Moving_Master_Fields {
  // Besides being drawn, its facet_count is needed to turn rotation_time into a turn period.
  KVO_Sprite* walking_sprite = nullptr;
  KVO_Sprite* running_sprite = nullptr;
  // Time for one facet, so a full turn takes this times the facet count. Zero means no turning
  // limit.
  float rotation_time = 0;
  uint8_t value_m = 0;
  int16_t trail_id = -1;
  uint8_t trail_mode = 0;
  float trail_spacing = 0;
  uint8_t value_n = 0;
  // The five turning fields from here to turn_rate are derived from rotation_time or loaded from
  // the full record. copy_from keeps the target's own.
  float turn_radius = 0;
  // LARGEST_FLOAT stands for no limit, in this field and in the two rates below.
  float turn_radius_speed = LARGEST_FLOAT;
  float max_turn_rate = LARGEST_FLOAT;
  float turn_period = 0;
  float turn_rate = LARGEST_FLOAT;
};

class KVO_Master_Moving_Object : public KVO_Master_Animated_Object, public Moving_Master_Fields {
 public:
  KVO_Master_Moving_Object() { type_code = 30; }
  KVO_Master_Moving_Object(const KVO_Master_Moving_Object& s);
  KVO_Master_Moving_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  KVO_Master_Moving_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  KVO_Master_Moving_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b);
  // Acting, combat and missile prototypes inherit this, so a caller reaches the moving part
  // without a cast.
  const KVO_Master_Moving_Object* as_moving() const override { return this; }
  void copy_from(KVO_Master_Static_Object& other) override;
  void set_attribute(float value, uint8_t code) override;
  void add_attribute(float value, uint8_t code) override;
  void multiply_attribute(float value, uint8_t code) override;
  void write_compact(KVO_Byte_Writer& out) const override;
  void write(KVO_Byte_Writer& out) const override;
  KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z) override;
  KVO_Master_Static_Object* clone() const override { return new KVO_Master_Moving_Object(*this); }
  uint8_t class_type_code() const override { return 30; }
  float get_speed() const override { return speed; }
  // The two bounds span the whole range, so this layer sets no limit of its own.
  float get_upper_bound() const override { return LARGEST_FLOAT; }
  float get_lower_bound() const override { return -LARGEST_FLOAT; }
  float get_turn_radius() const override { return turn_radius; }
  float get_turn_radius_speed() const override { return turn_radius_speed; }
  // Must run after rotation_time and walking_sprite are set; returns 1 if a limited rate was
  // derived.
  int setup_turning() override;
  // Returns 0 and changes nothing when either argument is zero.
  int set_turn_radius(float radius, float radius_speed) override;
  float get_max_turn_rate() const override { return max_turn_rate; }
  float get_turn_rate() const override { return turn_rate; }
  // Sets the period and turn_rate together, but leaves max_turn_rate to the caller.
  void set_turn_period(float period) override;

 protected:
  void reset_turning();
  bool moving_op(int op, float value, uint8_t code);
};

struct Action_Master_Fields {
  KVO_Task_List* task_list = nullptr;   // the world's, not owned
  // Stored in the full record, but taken from the task list when loading from text; -1 when there
  // is no list.
  int16_t default_task = -1;
  float search_radius = 0;
  float work_rate = 0;
  // Not saved: it is put back to work_rate on loading, copying and any change through code 13.
  float effective_work_rate = 0;
  int16_t drop_site_1 = -1, drop_site_2 = -1;
  uint8_t task_swap_group = 0;
  // Null means no sound; both are saved as ids and looked up again on loading.
  KVO_Sound* first_action_sound = nullptr;
  KVO_Sound* second_action_sound = nullptr;
  uint8_t value_o = 0;
};

class KVO_Master_Action_Object : public KVO_Master_Moving_Object, public Action_Master_Fields {
 public:
  KVO_Master_Action_Object() { type_code = 40; }
  KVO_Master_Action_Object(const KVO_Master_Action_Object& s);
  KVO_Master_Action_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  KVO_Master_Action_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  // Without task_lists, the prototype keeps the task list pointer of its base.
  KVO_Master_Action_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b,
                           const Task_List_Table* task_lists = nullptr);
  void copy_from(KVO_Master_Static_Object& other) override;
  void set_attribute(float value, uint8_t code) override;
  void add_attribute(float value, uint8_t code) override;
  void multiply_attribute(float value, uint8_t code) override;
  void write_compact(KVO_Byte_Writer& out) const override;
  void write(KVO_Byte_Writer& out) const override;
  KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z) override;
  KVO_Master_Static_Object* clone() const override { return new KVO_Master_Action_Object(*this); }
  uint8_t class_type_code() const override { return 40; }
  void play_first_action_sound(KVO_Static_Object* object) override;
  void play_second_action_sound(KVO_Static_Object* object) override;
  // Slot 30: an empty task list of this layer.
  virtual KVO_Task_List* create_task_list() const;
  // Gives null when the prototype has no task list, so callers must check the result.
  KVO_Task* get_task(int32_t index) const;
  KVO_Task* find_task(int32_t task_id) const;

 protected:
  bool action_op(int op, float value, uint8_t code);
};

using Amount_List = std::vector<std::pair<int16_t, int16_t>>;   // {class, amount}

struct Combat_Master_Fields {
  KVO_Sprite* attack_sprite = nullptr;
  int16_t base_armour = 0;
  // Looked up by class when damage is worked out. A class not listed falls back to base_armour, so
  // removing an entry is not the same as setting its amount to 0.
  Amount_List armours;
  // Every entry can add to the damage of one hit, each against the armour of its own class.
  Amount_List attacks;
  int16_t terrain_damage_table = 0;   // the world's terrain-restriction row that scales hits on this unit's tile; -1 none
  float max_range = 0;
  float blast_radius = 0;
  uint8_t blast_level = 0;
  float reload_time = 0;
  int16_t missile_id = -1;
  int16_t accuracy = 0;
  uint8_t value_q = 0;
  int16_t value_r = 0;
  float launch_a = 0, launch_b = 0, launch_height = 0;
  float min_range = 0;
  float value_s = 0;
  // The four displayed values are saved in the full record and worked out when loading from text.
  // combat_op does not change them, so they can differ from the live values.
  int16_t displayed_armour = 0;
  int16_t displayed_attack = 0;
  float displayed_range = 0;
  float displayed_reload = 0;
};

class KVO_Master_Combat_Object : public KVO_Master_Action_Object, public Combat_Master_Fields {
 public:
  static constexpr int16_t MAX_AMOUNTS = 1024;   // a record asking for more is damaged
  KVO_Master_Combat_Object() { type_code = 50; }
  KVO_Master_Combat_Object(const KVO_Master_Combat_Object& s);
  KVO_Master_Combat_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  KVO_Master_Combat_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  KVO_Master_Combat_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b,
                           const Task_List_Table* task_lists = nullptr);
  void copy_from(KVO_Master_Static_Object& other) override;
  void set_attribute(float value, uint8_t code) override;
  void add_attribute(float value, uint8_t code) override;
  void multiply_attribute(float value, uint8_t code) override;
  void write_compact(KVO_Byte_Writer& out) const override;
  void write(KVO_Byte_Writer& out) const override;
  KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z) override;
  KVO_Master_Static_Object* clone() const override { return new KVO_Master_Combat_Object(*this); }
  uint8_t class_type_code() const override { return 50; }
  int32_t get_damage_from(const KVO_Master_Static_Object& attacker) const override;
  // The pointer leads into this prototype, so it must not be used after the prototype is gone. An
  // empty list gives null, which get_damage_from takes as an attacker with no entries.
  const Amount_List* attack_list() const override { return attacks.empty() ? nullptr : &attacks; }

 protected:
  bool combat_op(int op, float value, uint8_t code);
};

struct Missile_Master_Fields {
  // Index 1 is the one that attribute code 19 sets and the compact record holds, so the order of
  // the array must not change.
  std::array<uint8_t, 5> missile_values{};
  float missile_value_6 = 0;
};

class KVO_Master_Missile_Object : public KVO_Master_Combat_Object, public Missile_Master_Fields {
 public:
  KVO_Master_Missile_Object() { type_code = 60; }
  KVO_Master_Missile_Object(const KVO_Master_Missile_Object& s);
  KVO_Master_Missile_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  KVO_Master_Missile_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  KVO_Master_Missile_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b,
                            const Task_List_Table* task_lists = nullptr);
  void copy_from(KVO_Master_Static_Object& other) override;
  void set_attribute(float value, uint8_t code) override;
  void add_attribute(float value, uint8_t code) override;
  void multiply_attribute(float value, uint8_t code) override;
  void write_compact(KVO_Byte_Writer& out) const override;
  void write(KVO_Byte_Writer& out) const override;
  KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z) override;
  KVO_Master_Static_Object* clone() const override { return new KVO_Master_Missile_Object(*this); }
  uint8_t class_type_code() const override { return 60; }
};

// The prototype of a civilisation's table at a base id when it is of class T; none otherwise.
template <class T>
const T* civilization_base(const Master_Table& civ, int16_t base_id) {
  // Rejects a negative id, one past the end of the table, and an empty slot, before the table
  // entry is used.
  if (base_id < 0 || base_id >= int16_t(civ.size()) || !civ[size_t(base_id)]) return nullptr;
  // The class test is made per layer: for a combat record whose base is only a moving prototype,
  // the animated and moving layers find their fields, while the acting and combat layers get null
  // and keep their defaults.
  return dynamic_cast<const T*>(civ[size_t(base_id)].get());
}
