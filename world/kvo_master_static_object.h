// The root object prototype: what every object of one kind shares (names, graphics, sounds,
// hit points, sizes, sight, terrain rules), built four ways (a copy, the world data file
// record, a text line, a player's compact saved record), written two ways, changed attribute
// by attribute by technology effects, and asked to make objects and to test placements.
//
// Each class keeps its own fields in a plain record (Static_Master_Fields here), so copies,
// upgrades and compact records copy a class's part in one assignment.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "world/world_tables.h"

class KVO_Master_Moving_Object;
class KVO_Player;
class KVO_Static_Object;
class KVO_Task_List;
class KVO_Text_Scanner;
class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Map;

using Task_List_Table = std::vector<std::unique_ptr<KVO_Task_List>>;
using Master_Table = std::vector<std::unique_ptr<class KVO_Master_Static_Object>>;

// The world's tables a prototype refers into while it is read.
struct Master_Refs {
  const Sprite_Table* sprites = nullptr;
  const Sound_Table* sounds = nullptr;
  const Task_List_Table* task_lists = nullptr;
  KVO_Sprite* sprite(int32_t id) const { return sprites ? table_entry(*sprites, id) : nullptr; }
  KVO_Sound* sound(int32_t id) const { return sounds ? table_entry(*sounds, id) : nullptr; }
  KVO_Task_List* task_list(int32_t id) const;
  // Text readers refuse an index past a table (a slot the data never defines).
  bool sprite_ok(int32_t id) const { return id < 0 || (sprites && id < int32_t(sprites->size())); }
  bool sound_ok(int32_t id) const { return id < 0 || (sounds && id < int32_t(sounds->size())); }
};

// Field helpers every prototype reader and writer shares: a table entry's id (-1 for none)
// and the text forms of a byte, a sprite and a sound (an index past its table is refused).
namespace master_io {
int16_t sprite_id(const KVO_Sprite* s);
int16_t sound_id(const KVO_Sound* s);
bool b8(KVO_Text_Scanner& in, uint8_t& out);
bool text_sprite(KVO_Text_Scanner& in, const Master_Refs& refs, KVO_Sprite*& out);
bool text_sound(KVO_Text_Scanner& in, const Master_Refs& refs, KVO_Sound*& out);
}  // namespace master_io

inline constexpr float LARGEST_FLOAT = std::numeric_limits<float>::max();

struct Storage_Entry {
  int16_t attribute = -1;
  float amount = 0;
  uint8_t mode = 0;
};

struct Damage_Sprite {
  KVO_Sprite* sprite = nullptr;
  uint8_t percent = 0;
  uint8_t flag = 0;
};

struct Static_Master_Fields {
  uint8_t type_code = 10;
  std::string name;          // empty: absent
  std::string second_name;   // empty: absent
  int16_t value_a = 0;
  uint8_t value_b = 0;
  int16_t name_string_id = 0;
  int16_t command_string_id = 0;
  int16_t id = 0;
  int16_t base_id = 0;
  int16_t enable_key = 0;
  int16_t unit_class = 0;
  KVO_Sprite* standing_sprite = nullptr;
  KVO_Sprite* standing_sprite_2 = nullptr;
  KVO_Sprite* dying_sprite = nullptr;
  KVO_Sprite* decay_sprite = nullptr;
  uint8_t decay_flag = 0;
  int16_t hit_points = 0;
  float line_of_sight = 0;
  uint8_t garrison_capacity = 0;
  float x_radius = 0, y_radius = 0;
  float height = 0;
  KVO_Sound* selection_sound = nullptr;
  KVO_Sound* creation_sound = nullptr;
  KVO_Sound* dying_sound = nullptr;
  KVO_Sound* damage_sound = nullptr;
  int16_t dead_id = -1;
  uint8_t value_c = 0;
  uint8_t placement_pass = 0;
  int16_t icon = -1;
  uint8_t value_d = 0;
  int16_t value_e = 0;
  uint8_t available = 0;
  uint8_t availability_lock = 0;
  std::array<int16_t, 2> adjacent_terrain{{-1, -1}};
  std::array<int16_t, 2> footprint_terrain{{-1, -1}};
  float clearance_x = 0, clearance_y = 0;
  uint8_t elevation_mode = 0;
  uint8_t draw_kind = 0;
  int16_t terrain_restriction = 0;
  uint8_t movement_layer = 0;
  std::array<Storage_Entry, 3> storage{};
  int16_t carry_capacity = 0;
  float resource_decay = 0;
  float value_f = 0;
  uint8_t area_damage_level = 0;
  uint8_t value_h = 0;
  uint8_t selection_level = 0;
  uint8_t minimap_mode = 0;
  uint8_t kind_byte = 0;
  uint8_t minimap_colour = 0;
  uint8_t value_i = 0, value_j = 0;
  std::vector<Damage_Sprite> damage_sprites;
  uint8_t draw_flags = 0;
  uint8_t obstruction_kind = 0;
  uint8_t obstruction_class = 0;
  uint32_t flags = 0;
  int32_t help_string_id = 0;
  int32_t help_page_id = 0;
  int32_t value_k = 0;
  uint8_t recycle_flag = 0;
  uint8_t visible_list_flag = 0;
  uint8_t ghost_mode = 0;
  uint8_t visible_list_kind = 0;
  uint8_t outline_flags = 0;
  uint8_t value_l = 0;
  float outline_x = 0, outline_y = 0, outline_height = 0;
};

// The arguments of a placement test.
struct Placement_Query {
  KVO_Player* player = nullptr;
  float x = 0, y = 0;
  int32_t* blocking_id = nullptr;
  int must_be_explored = 0;
  int check_elevation = 0;
  int unused = 0;
  int use_clearance = 0;
  int check_flat_objects = 0;
  int check_objects = 0;
  KVO_Static_Object* ignore = nullptr;
  int mode = 0;
  int16_t editor_master = -1;  // the prototype the scenario editor is placing, -1 none
};

enum : int32_t {
  PLACE_FREE = 0, PLACE_TERRAIN_RULE = 1, PLACE_TERRAIN = 2, PLACE_SHAPE = 3, PLACE_UNEXPLORED = 5,
  PLACE_BLOCKED = 6, PLACE_OFF_MAP = 7, PLACE_GARRISON = 9
};

class KVO_Master_Static_Object : public Static_Master_Fields {
 public:
  KVO_Master_Static_Object() = default;
  KVO_Master_Static_Object(const KVO_Master_Static_Object& source);
  // The record after its type code.
  KVO_Master_Static_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  // One line of the prototypes text file; text_ok() tells whether it read whole.
  KVO_Master_Static_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  // A compact saved record after its type code, completed from the civilisation's table.
  KVO_Master_Static_Object(KVO_Byte_Reader& in, const Master_Table& civilization, int32_t, int32_t);
  KVO_Master_Static_Object& operator=(const KVO_Master_Static_Object&) = delete;

  // Slots 0-29.
  virtual bool has_listed_id() const;
  virtual KVO_Sprite* get_standing_sprite() const { return standing_sprite; }
  virtual KVO_Sprite* get_standing_sprite_2() const { return standing_sprite_2; }
  virtual KVO_Sprite* get_dying_sprite() const { return dying_sprite; }
  virtual KVO_Sprite* get_decay_sprite() const { return decay_sprite; }
  virtual ~KVO_Master_Static_Object() = default;
  virtual void copy_from(KVO_Master_Static_Object& other);
  virtual void set_attribute(float value, uint8_t code);
  virtual void add_attribute(float value, uint8_t code);
  virtual void multiply_attribute(float value, uint8_t code);
  virtual void write_compact(KVO_Byte_Writer& out) const;
  virtual void write(KVO_Byte_Writer& out) const;
  virtual KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z);
  virtual KVO_Master_Static_Object* clone() const;
  virtual int32_t check_placement(const Placement_Query& q);
  virtual bool fit_to_map(float& x, float& y, const KVO_Map& map, int snap) const;
  virtual int32_t get_damage_from(const KVO_Master_Static_Object& attacker) const;
  virtual void play_first_action_sound(KVO_Static_Object*) {}
  virtual void play_second_action_sound(KVO_Static_Object*) {}
  virtual void draw_placement_preview() {}
  virtual float get_speed() const { return 0; }
  virtual float get_upper_bound() const { return 0; }
  virtual float get_lower_bound() const { return 0; }
  virtual float get_turn_radius() const { return 0; }
  virtual float get_turn_radius_speed() const { return 0; }
  virtual int setup_turning() { return 0; }
  virtual int set_turn_radius(float, float) { return 0; }
  virtual float get_max_turn_rate() const { return LARGEST_FLOAT; }
  virtual float get_turn_rate() const { return LARGEST_FLOAT; }
  virtual void set_turn_period(float) {}
  // The moving prototype this is, or null: a kind test that costs one call, for the paths
  // every moving object takes each step.
  virtual const KVO_Master_Moving_Object* as_moving() const { return nullptr; }

  // The class's type code, given to copies and readers.
  virtual uint8_t class_type_code() const { return 10; }
  // Attack amounts for the damage rule (none below the combat prototypes).
  virtual const std::vector<std::pair<int16_t, int16_t>>* attack_list() const { return nullptr; }

  int32_t get_name_string_id(int32_t variant) const;
  int32_t get_command_string_id(int32_t variant) const;
  int32_t get_style() const { return int32_t((flags >> 8) & 15); }
  bool fits_style(int32_t style) const { return style == 0 || get_style() == 0 || get_style() == style; }
  void set_available(uint8_t flag) {
    if (!availability_lock) available = flag;
  }
  void get_footprint_corners(const KVO_Map& map, float x, float y, int16_t out[8]) const;
  bool text_ok() const { return text_ok_; }

 protected:
  // The placement test of the engine, with its object search switched by the query.
  int32_t engine_placement(const Placement_Query& q);
  bool attribute_op(int op, float value, uint8_t code);   // op: 0 set, 1 add, 2 multiply
  // Makes an object through the pool (recycled prototypes) or the object factory.
  KVO_Static_Object* make_pooled(KVO_Player* player, float x, float y, float z, int pooled_type);
  bool text_ok_ = true;
};

// Truncation toward zero of a float, as a float-to-integer conversion of sensible values.
int32_t master_trunc(float v);

// The three attribute operations (0 set, 1 add, 2 multiply) on an integer or a float field:
// integers take the value truncated, and a product rounded by + 0.5 then truncated.
template <class T>
void master_apply_int(int op, float value, T& field) {
  if (op == 0) field = T(master_trunc(value));
  else if (op == 1) field = T(field + master_trunc(value));
  else field = T(master_trunc(value * float(field) + 0.5f));
}
inline void master_apply_float(int op, float value, float& field) {
  if (op == 0) field = value;
  else if (op == 1) field += value;
  else field *= value;
}
