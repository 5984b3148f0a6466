// The game's unit AIs, one per family of object classes: each sets what its sight scan looks
// for, its stance and idle period, and overrides the base reactions where its units behave
// apart (workers go on to the next job, animals wander and run, buildings call for help,
// healers and converters pick their own patients and victims, some objects change sides).
// A loaded unit gets its AI anew from its class and then reads the base record; only the
// animals add to it: their birthplace follows the base record (three floats), because a
// loaded animal would otherwise take where it stands for where it was born and wander
// apart from the game that was saved.
#pragma once

#include <cstdint>

#include "units/unit_ai/unit_ai_module.h"

class KVO_Static_Object;

// The unit AI for a unit's object class with its queue capacity, or null for the classes
// that have none (and for a unit without a prototype).
UnitAIModule* vorsk_make_unit_ai(KVO_Static_Object* unit);

// Huntable animals: they wander around where they were born and run from attackers.
class VORSK_UnitAI_Class4 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class4(KVO_Static_Object* unit, int32_t queue_capacity);
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override;
  int update_order() override;
  void save(KVO_Byte_Writer& out) override;
  bool load(KVO_Byte_Reader& in) override;

  float spawn_x = 0, spawn_y = 0, spawn_z = 0;   // where the unit stood when its AI was made
};

// Animals of the three wanderer prototypes: they wander the same way but turn on attackers.
class VORSK_UnitAI_Class4_Wanderer : public UnitAIModule {
 public:
  VORSK_UnitAI_Class4_Wanderer(KVO_Static_Object* unit, int32_t queue_capacity);
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override;
  void save(KVO_Byte_Writer& out) override;
  bool load(KVO_Byte_Reader& in) override;

  float spawn_x = 0, spawn_y = 0, spawn_z = 0;
};

// Predators: they chase workers first.
class VORSK_UnitAI_Class5 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class5(KVO_Static_Object* unit, int32_t queue_capacity);
  int can_target(KVO_Static_Object* object) override;
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override;
};

// Workers: they go on to the next resource, site or prey when a job ends, and a human
// player's worker fights nature back but runs from soldiers.
class VORSK_UnitAI_Class58 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class58(KVO_Static_Object* unit, int32_t queue_capacity);
  int is_special_class(int32_t object_class) override;
  int accepts_order(int32_t order_code) override;
  int can_target(KVO_Static_Object* object) override;
  int is_target_class(int32_t) override { return 0; }
  int attack(int32_t target, int force) override;
  int flee(int force, int32_t attacker) override;
  int32_t get_gather_kind(int32_t object_class) override;
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int, int) override { return 5; }
  int update_order() override;
  // Herding: 1 when the unit now herds the target.
  virtual int class_operation(int32_t target, int force);

  // The search for the nearest own site still being built; the answer is that of the notice
  // pass (3 when the unit went to build it, else 2).
  int next_building_site();
};

// Healers.
class VORSK_UnitAI_Class54 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class54(KVO_Static_Object* unit, int32_t queue_capacity);
  int accepts_order(int32_t order_code) override { return order_code == 703; }
  int can_target(KVO_Static_Object*) override { return 0; }
  int is_target_class(int32_t) override { return 0; }
  int attack(int32_t, int) override { return 0; }
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override;
  int update_order() override;
  // The patient most in need within the given distance (none without one); -1 none.
  virtual int32_t class_operation(int any_distance, const float* max_distance);
};

// Converters.
class VORSK_UnitAI_Class50 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class50(KVO_Static_Object* unit, int32_t queue_capacity);
  int accepts_order(int32_t order_code) override { return order_code == 600; }
  int can_target(KVO_Static_Object* object) override;
  int is_target_class(int32_t object_class) override;
  int can_act_on(int32_t object_id, int flag) override;
  int32_t find_nearest_armed_in_sight() override;
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override;
  // The best object in sight to convert, its distance out; -1 none.
  virtual int32_t class_operation(float* out_distance);
};

// Traders and fishing boats (classes 12 and 45).
class VORSK_UnitAI_Class12 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class12(KVO_Static_Object* unit, int32_t queue_capacity);
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override;
};

// Transports.
class VORSK_UnitAI_Class17 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class17(KVO_Static_Object* unit, int32_t queue_capacity);
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int, int) override { return 5; }
};

// Builder machines (class 14).
class VORSK_UnitAI_Class14 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class14(KVO_Static_Object* unit, int32_t queue_capacity);
  int is_special_class(int32_t object_class) override { return object_class == 23 || object_class == 24; }
  // Farther than the general search, path checks only once the machine stands, and class 25
  // only as a fallback that a nearer object of another class beats.
  int32_t find_target_nearby(int32_t kind, int32_t near_id, int32_t hold_limit, float* out_distance) override;
  int32_t get_gather_kind(int32_t object_class) override;
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override;
};

// Every class without one of its own: the general fighter.
class VORSK_UnitAI_Default : public UnitAIModule {
 public:
  VORSK_UnitAI_Default(KVO_Static_Object* unit, int32_t queue_capacity);
  int can_target(KVO_Static_Object* object) override;
  int is_target_class(int32_t object_class) override;
  int32_t find_nearest_armed_in_sight() override;
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override { return idle_search(resume, exclude_walls); }
};

// Objects that change sides to whoever stands alone near them (classes 21 and 28).
class VORSK_UnitAI_Class21 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class21(KVO_Static_Object* unit, int32_t queue_capacity);
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int resume, int exclude_walls) override;
  int update_order() override;
};

// Towers, gates, walls and defences with a projectile (6, 7, 8, 18) and the buildings 9, 10.
class VORSK_UnitAI_Class6 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class6(KVO_Static_Object* unit, int32_t queue_capacity);
  int can_target(KVO_Static_Object* object) override;
  int is_target_class(int32_t object_class) override;
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
};

// Soldiers and machines of classes 11, 16, 32 to 37 and 40.
class VORSK_UnitAI_Class11 : public UnitAIModule {
 public:
  VORSK_UnitAI_Class11(KVO_Static_Object* unit, int32_t queue_capacity);
  int can_target(KVO_Static_Object* object) override;
  int is_target_class(int32_t object_class) override;
  int flee(int force, int32_t attacker) override;
  void set_stance(uint8_t s) override;
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
};

// Buildings of classes 6, 7, 8 and 18 that shoot nothing: they only watch and call for help.
class VORSK_UnitAI_Class6_Plain : public UnitAIModule {
 public:
  VORSK_UnitAI_Class6_Plain(KVO_Static_Object* unit, int32_t queue_capacity);
  int can_target(KVO_Static_Object* object) override { return object ? UnitAIModule::can_target(object) : 0; }
  int is_target_class(int32_t) override { return 0; }
  int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed) override;
  int idle_update(int, int) override { return 5; }
};
