// The game's prototypes: the game-layer static prototype (type code 15, objects of type 10),
// the unit prototype (70) with costs, work time and maker, and the building prototype (80)
// with its stages, annexes, linked forms and garrison rule; with the game's placement rules.
#pragma once

#include "world/kvo_master_animated_object.h"

// These prototypes act as factories and rule holders for the objects made from them: clone()
// copies a prototype, make_object() builds an object for a player and check_placement() judges a
// spot. The levels stack, building on unit on the library's combat prototype, and the data each
// level adds sits in a plain struct mixed in by inheritance. The inline constructors let the base
// run first and then stamp type_code, the field by which the player code tells units (70) from
// buildings (80).
class VORSK_Master_Static_Object : public KVO_Master_Static_Object {
 public:
  VORSK_Master_Static_Object() { type_code = 15; }
  // The code is set after the base copy, so the copy reads 15 whatever the source's field held.
  VORSK_Master_Static_Object(const VORSK_Master_Static_Object& s) : KVO_Master_Static_Object(s) { type_code = 15; }
  VORSK_Master_Static_Object(KVO_Byte_Reader& in, const Master_Refs& refs) : KVO_Master_Static_Object(in, refs) {
    type_code = 15;
  }
  VORSK_Master_Static_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id)
      : KVO_Master_Static_Object(in, refs, id) {
    type_code = 15;
  }
  VORSK_Master_Static_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b)
      : KVO_Master_Static_Object(in, civ, a, b) {
    type_code = 15;
  }
  // Always a new game-layer static object: no pooling.
  KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z) override;
  // The result is a new heap object that the caller has to own. A subclass needs its own override,
  // or a clone made through a base pointer would lose the subclass's part.
  KVO_Master_Static_Object* clone() const override { return new VORSK_Master_Static_Object(*this); }
  // Answers from the class itself and not from the stored type_code, so it holds even if the field
  // was changed.
  uint8_t class_type_code() const override { return 15; }
};

// A default entry has type -1 and costs nothing, so an array of fixed length can hold fewer real
// costs. Type 3, amount 100 with pay set takes 100 of resource 3.
struct Cost_Entry {
  int16_t type = -1;     // -1 none, 0..3 resources, 4 population, else a player attribute
  int16_t amount = 0;
  uint8_t pay = 0;       // paid only when set
  uint8_t extra = 0;
};

struct Unit_Master_Fields {
  std::array<Cost_Entry, 3> costs{};
  int16_t work_time = 0;
  int16_t maker = -1;
  uint8_t unit_value_a = 0;
  int16_t displayed_pierce_armour = 0;
  float unit_value_b = 0, unit_value_c = 0;
  uint8_t unit_value_d = 0;
  float start_value = 0;
  uint8_t unit_value_e = 0;
  float unit_value_f = 0, unit_value_g = 0, unit_value_h = 0;
  int32_t unit_value_i = 0, unit_value_j = 0;
  uint8_t mode_k = 0;
  uint8_t flag_l = 0;
  // Copying the struct copies this pointer and not the sprite, and the struct never frees it. The
  // player code reads it as the garrison banner.
  KVO_Sprite* extra_sprite = nullptr;
};

// Buildings derive from this class, so a dynamic_cast to it succeeds for them too. Code that wants
// units alone must compare type_code with 70.
class VORSK_Master_Combat_Object : public KVO_Master_Combat_Object, public Unit_Master_Fields {
 public:
  VORSK_Master_Combat_Object() { type_code = 70; }
  VORSK_Master_Combat_Object(const VORSK_Master_Combat_Object& s);
  VORSK_Master_Combat_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  VORSK_Master_Combat_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  VORSK_Master_Combat_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b,
                             const Task_List_Table* task_lists = nullptr);
  void copy_from(KVO_Master_Static_Object& other) override;
  void set_attribute(float value, uint8_t code) override;
  void add_attribute(float value, uint8_t code) override;
  void multiply_attribute(float value, uint8_t code) override;
  void write_compact(KVO_Byte_Writer& out) const override;
  void write(KVO_Byte_Writer& out) const override;
  KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z) override;
  KVO_Master_Static_Object* clone() const override { return new VORSK_Master_Combat_Object(*this); }
  // The player's start placement takes PLACE_FREE as the one answer that lets it put an object
  // down; other results make it try another spot.
  int32_t check_placement(const Placement_Query& q) override;
  uint8_t class_type_code() const override { return 70; }

 protected:
  bool unit_op(int op, float value, uint8_t code);
  int32_t unit_placement(const Placement_Query& q);
};

struct Annex {
  int16_t id = -1;
  float x = 0, y = 0;
};

struct Building_Master_Fields {
  KVO_Sound* completion_sound = nullptr;
  KVO_Sprite* construction_sprite = nullptr;
  KVO_Sprite* second_building_sprite = nullptr;
  uint8_t frame_from_direction = 0;
  int16_t standing_frame = 0;
  uint8_t building_value_m = 0;
  int16_t head_id = -1;
  int16_t foundation_terrain = -1;
  int16_t building_value_n = 0;
  int16_t completion_research = -1;
  uint8_t building_value_o = 0;
  std::array<Annex, 4> annexes{};
  // VORSK_Player::is_gate() takes a type 80 prototype with a value of 0 or more here for a gate,
  // so the default must stay negative.
  int16_t linked_id = -1;
  int16_t second_linked_id = -1;
  KVO_Sound* second_building_sound = nullptr;
  uint8_t garrison_mask = 0;
  float building_value_p = 0, building_value_q = 0;
  int16_t building_value_r = 0;
  std::array<uint8_t, 6> building_values_s{};
};

class VORSK_Master_Building_Object : public VORSK_Master_Combat_Object, public Building_Master_Fields {
 public:
  // The unit constructor has just set 70, so 80 has to be written after it; is_gate() and the code
  // that completes buildings test for 80.
  VORSK_Master_Building_Object() { type_code = 80; }
  VORSK_Master_Building_Object(const VORSK_Master_Building_Object& s);
  VORSK_Master_Building_Object(KVO_Byte_Reader& in, const Master_Refs& refs);
  VORSK_Master_Building_Object(KVO_Text_Scanner& in, const Master_Refs& refs, int16_t id);
  VORSK_Master_Building_Object(KVO_Byte_Reader& in, const Master_Table& civ, int32_t a, int32_t b,
                               const Task_List_Table* task_lists = nullptr);
  void copy_from(KVO_Master_Static_Object& other) override;
  void set_attribute(float value, uint8_t code) override;
  void add_attribute(float value, uint8_t code) override;
  void multiply_attribute(float value, uint8_t code) override;
  void write_compact(KVO_Byte_Writer& out) const override;
  void write(KVO_Byte_Writer& out) const override;
  KVO_Static_Object* make_object(KVO_Player* player, float x, float y, float z) override;
  KVO_Master_Static_Object* clone() const override { return new VORSK_Master_Building_Object(*this); }
  int32_t check_placement(const Placement_Query& q) override;
  // x and y are passed by reference, so the caller's own coordinates may come back changed.
  bool fit_to_map(float& x, float& y, const KVO_Map& map, int snap) const override;
  // Units standing in a footprint of this prototype at (x, y) are told to walk out of it,
  // except the two given and those working on the first; 6 when anything stood there.
  int32_t clear_footprint(KVO_Player* player, float x, float y, KVO_Static_Object* keep, KVO_Static_Object* keep2,
                          KVO_Static_Object* placed);
  uint8_t class_type_code() const override { return 80; }

 protected:
  bool building_op(int op, float value, uint8_t code);
};
